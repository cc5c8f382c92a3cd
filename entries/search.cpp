#include "entries/search.h"

#include <string>

#include "core/lor19.h"
#include "db/filesys2.h"
#include "db/pasfun.h"
#include "entries/open_entry.h"
#include "entries/search_dialog.h"

namespace Entries {

namespace {

std::string UpperCased(std::string_view s) {
  std::string u(s);
  for (char& c : u) c = PasFun::UpperChar(c);
  return u;
}

// What one search carries from entry to entry.
struct Walk {
  Walk(int m, const Lor19::Text128& s) : mode(m), string(s) {}
  int mode;
  const Lor19::Text128& string;
  bool descend = false;
  bool stop = false;
  LorLib::Entry topic;  // the topic entry to descend into
};

// Examines one entry; TRUE when it advanced the level's current record itself.
bool Examine(Lor19::App& app, Walk& walk, const LorLib::Entry& entry) {
  Lor19::ProgramState& st = app.st;
  bool isTopic = entry.Type() == LorLib::kTopic;
  switch (walk.mode) {
    case kByKeyword:
    case kByDescription: {
      std::string_view text =
          walk.mode == kByKeyword ? entry.name.View() : entry.description.View();
      if (ContainsText(walk.string.View(), text)) {
        app.db.WriteEntryLine(entry);
        st.found = true;
      }
      break;
    }
    case kView:
    case kEdit:
      if (!isTopic && SameName(walk.string.View(), entry.name.View())) {
        return OpenFoundEntry(app, entry, walk.mode == kEdit);
      }
      break;
    default:
      if (isTopic && SameName(entry.name.View(), walk.string.View())) {
        walk.stop = true;
        st.found = true;
        PasFun::ClearString(st.argumentLine);
        st.argumentCount = 0;
      }
      break;
  }
  if (isTopic) {
    walk.descend = true;
    walk.topic = entry;
  }
  return false;
}

// One pass over the current level from its current record, up to the end of
// its database or up to a topic to descend into.
void WalkLevel(Lor19::App& app, Walk& walk) {
  Lor19::TopicLevel& level = app.st.path.Current();
  FileSys2::FileRec f;
  app.db.OpenDatabase(f, level.databaseFileName.View(), false, false);
  if (f.result != FileSys2::fileOk) return;  // a level that cannot be opened is empty
  const std::uint32_t count = app.db.entryCount;
  do {
    bool advanced = false;
    if (level.current.Get() <= count) {
      LorLib::Entry entry;
      app.db.ReadEntry(f, level.current.Get(), entry);
      advanced = Examine(app, walk, entry);
    }
    if (!walk.descend && !advanced) level.current.Set(level.current.Get() + 1);
  } while (level.current.Get() <= count && !walk.descend);
  app.fs.CloseFile(f);
}

}  // namespace

bool ContainsText(std::string_view pattern, std::string_view text) {
  // Compared in place, ignoring ASCII case: a search asks this of every
  // record, and copying both texts cost a fifth of the walk over a large
  // catalogue.
  if (pattern.size() > text.size()) return false;
  for (std::size_t i = 0; i + pattern.size() <= text.size(); ++i) {
    std::size_t k = 0;
    while (k < pattern.size() && PasFun::UpperChar(text[i + k]) == PasFun::UpperChar(pattern[k])) {
      ++k;
    }
    if (k == pattern.size()) return true;
  }
  return false;
}

bool SameName(std::string_view a, std::string_view b) {
  return UpperCased(a) == UpperCased(b);
}

void AskSearchString(Lor19::App& app, int mode, Lor19::Text128& string) {
  if (PasFun::CountWords(string.View()) > 0) return;
  Lor19::ProgramState& st = app.st;
  PasFun::ClearString(string);
  PasFun::ClearString(st.argumentLine);
  st.argumentCount = 2;  // the option loop counts down the option and its string
  SearchDialog(app, mode, string);
  // A hand-off during this search replays the saved line; with the option
  // alone in it the resumed start would ask again, so it gets the typed
  // string. A string of several words would come back as several words, the
  // later ones searched as names of their own: such a search saves no words,
  // and a hand-off from it resumes in a browser run at the entry's level.
  if (PasFun::CountWords(string.View()) == 1) {
    st.savedArgumentLine.Assign(std::string(kSearchModeTexts[mode].optionWord) + " " +
                                string.ToString());
  } else {
    PasFun::ClearString(st.savedArgumentLine);
  }
}

void SearchEntries(Lor19::App& app, int mode, const Lor19::Text128& string) {
  Lor19::ProgramState& st = app.st;
  Lor19::TopicPath& path = st.path;
  bool finished = false;
  while (!finished) {
    Walk walk{mode, string};
    WalkLevel(app, walk);
    if (walk.descend) {
      // The topic's database is named relative to the database that holds it;
      // at the deepest level the topic replaces the level it was found in.
      Lor19::Text128 database;
      ResolveEntryFile(walk.topic.file.View(), path.Current().databaseFileName.View(), database);
      if (path.depth < Lor19::kMaxDepth) ++path.depth;
      Lor19::TopicLevel& level = path.Current();
      level.topic = walk.topic;
      level.databaseFileName = database;
      level.current.Set(1);
      level.first.Set(1);
      if (walk.stop) {
        Lor19::BrowserRun(app);
        finished = true;
      }
    } else if (path.depth > 0) {
      --path.depth;
      path.Current().current.Set(path.Current().current.Get() + 1);
    } else {
      finished = true;
    }
  }

  if (!st.found) {
    switch (mode) {
      case kByKeyword:
        app.host.WriteOut("No suitable entries found\n");
        break;
      case kTopic:
        app.host.WriteOut("No such topic\n");
        break;
      default:
        app.host.WriteOut("No entry matching " + string.ToString() + " found\n");
        break;
    }
  }
  st.found = false;
  path.Current().current.Set(1);
  path.Current().first.Set(1);
}

}  // namespace Entries
