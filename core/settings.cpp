#include "core/settings.h"

#include <string>

#include "browser/mouse.h"
#include "db/filelib2.h"

namespace Lor19 {

namespace {

// The history file as the hand-off writes it: 2714 bytes, no header.
struct HistoryRecord {
  PasFun::LeU16 depth;
  TopicLevel levels[kLevels];
  Text128 argumentLine;
  PasFun::LeU16 argumentCount;
  PasFun::LeU16 changesAllowed;
};

// Why a history file that is there is not one to resume from.
std::string_view UnsafeReason(FileSys2::Unsafe why) {
  switch (why) {
    case FileSys2::Unsafe::kLink:
      return "it is a symbolic link";
    case FileSys2::Unsafe::kNotRegular:
      return "it is not a regular file";
    case FileSys2::Unsafe::kOtherOwner:
      return "it belongs to another user";
    default:
      return "other users may write it";
  }
}

// Reads the history file raw, field by field, one ReadBlock each. true when a
// whole, usable record was read.
//
// The history decides what runs next, so only a regular file of this user
// that no one else may write is taken (TEMP may be a directory that other
// users share, as /tmp is): a file planted there by someone else, a link or a
// FIFO is named in one line on standard error and the start goes on fresh.
//
// A file cut short (a hand-off stopped while writing it) or holding a depth
// above 9 is not a history file this program wrote: restoring part of it would
// mix saved words with typed ones, and a depth above 9 would point outside the
// topic path. Such a file is ignored as if it were not there, and the start
// goes on fresh from the command line. The current and first records of the
// levels are taken as they stand; the browser loop checks them against the
// count of each database it opens.
bool ReadHistory(App& app, std::string_view name, HistoryRecord& h) {
  FileSys2::FileRec f;
  const FileSys2::Unsafe unsafe = app.fs.OpenPrivateForReading(f, name);
  if (unsafe != FileSys2::Unsafe::kNone) {
    const std::string path = app.host.MapPath(name).value_or(std::string(name));
    app.host.WriteError("not resuming from " + path + ": " + std::string(UnsafeReason(unsafe)));
    return false;
  }
  if (f.result != FileSys2::fileOk) return false;
  bool whole = true;
  auto read = [&](void* field, std::uint16_t size) {
    app.fs.ReadBlock(f, field, size);
    whole = whole && f.result == FileSys2::fileOk && f.lastCount == size;
  };
  read(&h.depth, sizeof h.depth);
  read(h.levels, sizeof h.levels);
  read(&h.argumentLine, sizeof h.argumentLine);
  read(&h.argumentCount, sizeof h.argumentCount);
  read(&h.changesAllowed, sizeof h.changesAllowed);
  app.fs.CloseFile(f);
  return whole && h.depth.Get() <= kMaxDepth;
}

}  // namespace

void LoadSettings(App& app) {
  ProgramState& st = app.st;

  app.host.GetArguments(st.argumentLine);
  st.argumentCount = static_cast<std::uint16_t>(PasFun::CountWords(st.argumentLine.View()));

  PasFun::ClearString(st.rootDatabasePath);
  PasFun::ClearString(st.viewerTemplate);
  PasFun::ClearString(st.temporaryDirectory);
  app.db.RootDatabasePath(st.rootDatabasePath);

  st.viewCompressed = false;
  st.editCompressed = false;

  Text128 ignored;  // only whether windir is set matters
  app.screen.windir = app.host.GetEnvValue("windir", ignored);
  // Templates are text, read from the locale like the command line.
  if (!app.host.GetEnvText("VIEWER", st.viewerTemplate)) st.viewerTemplate.Assign("Read %f %i");
  if (!app.host.GetEnvText("EDITOR", st.editorTemplate)) st.editorTemplate.Assign("EDIT %f");
  st.tempSet = app.host.GetEnvValue("TEMP", st.temporaryDirectory);

  DetectMouse(app);

  app.screen.colourScheme = ColourScheme::kDefault;
  st.path.depth = 0;
  st.found = false;
  st.changesAllowed = true;
  PasFun::ClearString(st.commandOutcome);

  bool restored = false;
  if (st.tempSet) {
    // No check for a separator already ending TEMP; names are case-blind, so
    // this is the file the hand-off writes as "\lor.hst".
    std::string name = st.temporaryDirectory.ToString() + "\\Lor.hst";
    if (FileLib2::FileExists(app.fs, name)) {
      HistoryRecord h;
      if (ReadHistory(app, name, h)) {
        st.path.depth = h.depth.Get();
        for (int i = 0; i < kLevels; ++i) st.path.levels[i] = h.levels[i];
        st.argumentLine = h.argumentLine;
        st.argumentCount = h.argumentCount.Get();
        // A count above the words the saved line holds would send empty words
        // through the option loop as searches; only the words present are run.
        std::uint16_t words =
            static_cast<std::uint16_t>(PasFun::CountWords(st.argumentLine.View()));
        if (st.argumentCount > words) st.argumentCount = words;
        st.changesAllowed = h.changesAllowed.Get() == 1;
        st.found = true;
        restored = true;
        // Only the resumption of a hand-off has a command outcome to tell.
        app.host.GetEnvText(Dos::kOutcomeVariable, st.commandOutcome);
      }
    }
  }

  if (!restored) {
    TopicLevel& root = st.path.levels[0];
    root.first.Set(1);
    root.current.Set(1);
    root.topic.name.Assign("Topics List");
    root.topic.file.Assign(st.rootDatabasePath.View());
    root.databaseFileName = st.rootDatabasePath;
  }

  app.screen.lastShownType = kNoTypeShown;
  st.savedArgumentLine = st.argumentLine;
}

void DetectMouse(App& app) {
  app.pointer.present = app.con.MouseReset();
  Browser::WaitForButtonRelease(app);
  app.pointer.hiddenByTyping = false;
}

}  // namespace Lor19
