#include "core/settings.h"

#include <string>

#include "browser/mouse.h"
#include "db/dos_session.h"
#include "db/filelib2.h"
#include "db/filesys2.h"
#include "entries/argument_cursor.h"
#include "entries/handoff.h"
#include "entries/history.h"
#include "entries/search.h"

namespace Lor19 {

namespace {

// TEMP is held by its descriptor, and the hand-off files are written and read
// through it. When lor made it for this session, it must be that very
// directory: another put in its place would receive them.
void HoldSessionDirectory(App& app) {
  const std::optional<FileSys2::FileIdentity> held =
      app.fs.HoldDirectory(app.st.temporaryDirectory.View());
  const std::optional<std::string> expected = app.host.Env(Dos::kSessionVariable);
  if (!expected) return;
  const std::optional<Dos::Identity> made = Dos::ParseIdentity(*expected);
  if (held && made && held->device == made->device && held->inode == made->inode) return;
  app.host.WriteError("TEMP (" + app.st.temporaryDirectory.ToString() +
                      ") is not the session directory lor made; nothing was run");
  Dos::EndProgram(1);
}

}  // namespace

void LoadSettings(App& app) {
  ProgramState& st = app.st;

  Entries::ArgumentCursor arguments(st);
  {
    Text128 line;
    app.host.GetArguments(line);
    arguments.Start(line);
  }

  PasFun::ClearString(st.rootDatabasePath);
  PasFun::ClearString(st.viewerTemplate);
  PasFun::ClearString(st.temporaryDirectory);
  app.db.RootDatabasePath(st.rootDatabasePath);

  Text128 ignored;  // only whether windir is set matters
  app.screen.windir = app.host.GetEnvValue("windir", ignored);
  // Templates are text, read from the locale like the command line.
  if (!app.host.GetEnvText("VIEWER", st.viewerTemplate)) st.viewerTemplate.Assign("Read %f %i");
  if (!app.host.GetEnvText("EDITOR", st.editorTemplate)) st.editorTemplate.Assign("EDIT %f");
  st.tempSet = app.host.GetEnvValue("TEMP", st.temporaryDirectory);

  DetectMouse(app);

  app.screen.colourScheme = ColourScheme::kDefault;
  st.path.depth = 0;
  Entries::ForgetFound(st);
  st.changesAllowed = true;
  PasFun::ClearString(st.commandOutcome);

  if (st.tempSet) HoldSessionDirectory(app);

  bool restored = false;
  if (st.tempSet) {
    const std::string name = Entries::HistoryFileName(st);
    if (FileLib2::FileExists(app.fs, name)) {
      Entries::HistoryRecord h;
      if (Entries::ReadHistoryFile(app, name, h)) {
        st.path.depth = h.depth.Get();
        for (int i = 0; i < kLevels; ++i) st.path.levels[i] = h.levels[i];
        arguments.Resume(h.argumentLine, h.argumentCount.Get());
        st.changesAllowed = h.changesAllowed.Get() == 1;
        // The search under way before the hand-off has found what it opened.
        Entries::CountAsFound(st);
        Entries::ResumeFindMemory(app);
        restored = true;
        // Only the resumption of a hand-off has a command outcome to tell.
        app.host.GetEnvText(Dos::kOutcomeVariable, st.commandOutcome);
      }
    }
  }

  if (!restored) {
    TopicLevel& root = st.path.levels[0];
    root.SetPosition({1, 1});
    root.topic.name.Assign("Topics List");
    root.topic.file.Assign(st.rootDatabasePath.View());
    root.databaseFileName = st.rootDatabasePath;
  }

  app.screen.lastShownType = kNoTypeShown;
}

void DetectMouse(App& app) {
  app.pointer.present = app.con.MouseReset();
  Browser::WaitForButtonRelease(app);
  app.pointer.hiddenByTyping = false;
}

}  // namespace Lor19
