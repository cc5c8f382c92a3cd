#include "core/settings.h"

#include <string>

#include "browser/mouse.h"
#include "db/filelib2.h"
#include "entries/history.h"

namespace Lor19 {

void LoadSettings(App& app) {
  ProgramState& st = app.st;

  app.host.GetArguments(st.argumentLine);
  st.argumentCount = static_cast<std::uint16_t>(PasFun::CountWords(st.argumentLine.View()));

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
  st.found = false;
  st.changesAllowed = true;
  PasFun::ClearString(st.commandOutcome);

  bool restored = false;
  if (st.tempSet) {
    const std::string name = Entries::HistoryFileName(st);
    if (FileLib2::FileExists(app.fs, name)) {
      Entries::HistoryRecord h;
      if (Entries::ReadHistoryFile(app, name, h)) {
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
    root.SetPosition({1, 1});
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
