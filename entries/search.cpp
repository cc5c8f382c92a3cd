#include "entries/search.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "db/dos.h"
#include "db/filelib2.h"
#include "db/filesys2.h"
#include "db/pasfun.h"
#include "entries/argument_cursor.h"
#include "entries/open_entry.h"
#include "entries/search_dialog.h"

namespace Entries {

namespace {

using FileSys2::FileIdentity;

// The databases the walk stands in, from the root down, as host files. A topic
// whose database is one of them (a topic naming its own database, or an
// ancestor's, as Insert lets a user make) would lead the walk round for ever:
// the walk passes it by. Below the tenth level the chain goes on past the ten
// levels of the topic path, since each topic met there replaces that level:
// the databases it held before are on the way down as well.
class Chain {
 public:
  explicit Chain(Lor19::App& app) : app_(app) { RecoverReplaced(); }

  // true when the database (a host file) is one the walk stands in.
  bool Holds(const FileIdentity& id) {
    for (int level = 0; level <= app_.st.path.depth; ++level) {
      if (LevelId(level) == id) return true;
    }
    return Replaced(id);
  }
  // The walk went one level down, or replaced the tenth level, with this database.
  void Entered(int level, const std::optional<FileIdentity>& id, bool replacing) {
    if (replacing) {
      if (auto old = LevelId(level)) replaced_.push_back(*old);
    }
    ids_[level] = id;
    known_[level] = true;
  }
  // The walk climbed out of the level.
  void Left(int level) {
    known_[level] = false;
    if (level == Lor19::kMaxDepth) replaced_.clear();
  }

 private:
  std::optional<FileIdentity> LevelId(int level) {
    if (!known_[level]) {
      ids_[level] = app_.fs.Identity(app_.st.path.levels[level].databaseFileName.View());
      known_[level] = true;
    }
    return ids_[level];
  }
  bool Replaced(const FileIdentity& id) const {
    for (const FileIdentity& r : replaced_) {
      if (r == id) return true;
    }
    return false;
  }
  bool AboveTheTenth(const FileIdentity& id) {
    for (int level = 0; level < Lor19::kMaxDepth; ++level) {
      if (LevelId(level) == id) return true;
    }
    return Replaced(id);
  }

  // A walk resumed at the tenth level (after a hand-off) finds only the
  // database that level holds now in the history file. The ones it held
  // before are found again as the walk met them: from the topic that level 9
  // was entered by, each database's first topic that the walk would enter, up
  // to the one the level holds now. Without them a cycle down there would
  // start over at every resume.
  void RecoverReplaced() {
    const Lor19::TopicPath& path = app_.st.path;
    if (path.depth != Lor19::kMaxDepth) return;
    const Lor19::TopicLevel& parent = path.levels[Lor19::kMaxDepth - 1];
    const std::optional<FileIdentity> now = LevelId(Lor19::kMaxDepth);
    if (!now) return;
    Lor19::Text128 database;
    if (!TopicAt(parent.databaseFileName.View(), parent.current.Get(), database)) return;
    std::optional<FileIdentity> id = app_.fs.Identity(database.View());
    // Each step adds a database not met before, so the files run out.
    while (id && !(*id == *now) && !AboveTheTenth(*id)) {
      replaced_.push_back(*id);
      id = FirstTopicEntered(database);
    }
  }
  // The database of the topic at record index of a database.
  bool TopicAt(std::string_view databaseName, std::uint32_t index, Lor19::Text128& database) {
    LorLib::DatabaseFile f;
    app_.db.Open(f, databaseName, LorLib::OpenMode::kRead);
    if (f.result != FileSys2::fileOk || index < 1 || index > f.count) return false;
    LorLib::Entry entry;
    app_.db.ReadEntry(f, index, entry);
    if (entry.Type() != LorLib::kTopic) return false;
    database.Assign(LorLib::EntryFilePath(entry.file.View(), databaseName));
    return true;
  }
  // The first topic of the database that the walk at the tenth level would
  // enter; database becomes its database.
  std::optional<FileIdentity> FirstTopicEntered(Lor19::Text128& database) {
    LorLib::DatabaseFile f;
    const Lor19::Text128 holder = database;
    app_.db.Open(f, holder.View(), LorLib::OpenMode::kRead);
    if (f.result != FileSys2::fileOk) return std::nullopt;
    for (std::uint32_t i = 1; i <= f.count; ++i) {
      LorLib::Entry entry;
      app_.db.ReadEntry(f, i, entry);
      if (entry.Type() != LorLib::kTopic) continue;
      database.Assign(LorLib::EntryFilePath(entry.file.View(), holder.View()));
      std::optional<FileIdentity> id = app_.fs.Identity(database.View());
      if (!id) return std::nullopt;  // no database: the walk ended down there
      if (!AboveTheTenth(*id)) return id;
    }
    return std::nullopt;
  }

  Lor19::App& app_;
  std::optional<FileIdentity> ids_[Lor19::kLevels];
  bool known_[Lor19::kLevels] = {};
  std::vector<FileIdentity> replaced_;
};

// The database files the walk keeps open, one per level, and the block of
// records last read from the current one. A level's file stays open while the
// walk is below it, so coming back costs no path mapping and no open; after an
// entry was opened (its command may have replaced the database) the level is
// opened again by name, as the walk found it.
struct LevelFiles {
  LorLib::DatabaseFile files[Lor19::kLevels];  // each with its count, read at its open
  // The number of entries opened when each level's file was opened.
  std::uint64_t openedAt[Lor19::kLevels] = {};
  // Opened where the walk met the topic, its count not read yet.
  bool countUnread[Lor19::kLevels] = {};
  // The database of the topic last examined, opened to tell which file it is.
  FileSys2::FileRec topicFile;
  std::uint64_t entriesOpened = 0;
  std::vector<LorLib::Entry> block = std::vector<LorLib::Entry>(LorLib::kEntriesPerRead);

  void Close(Lor19::App& app, int level) {
    if (files[level].IsOpen()) app.fs.CloseFile(files[level]);
    countUnread[level] = false;
  }
};

// What one search carries from entry to entry.
struct Walk {
  Walk(int m, const Lor19::Text128& s, const PasFun::FoldedText& p, Chain& c, LevelFiles& l)
      : mode(m), string(s), pattern(p), chain(c), levels(l) {}
  int mode;
  const Lor19::Text128& string;
  const PasFun::FoldedText& pattern;  // string, folded once for the whole walk
  Chain& chain;
  LevelFiles& levels;
  bool descend = false;
  bool stop = false;
  LorLib::Entry topic;      // the topic entry to descend into
  Lor19::Text128 database;  // its database, resolved
  std::optional<FileIdentity> databaseId;
};

// Examines one entry; true when it advanced the level's current record itself.
bool Examine(Lor19::App& app, Walk& walk, const LorLib::Entry& entry) {
  Lor19::ProgramState& st = app.st;
  bool isTopic = entry.Type() == LorLib::kTopic;
  switch (walk.mode) {
    case kByKeyword:
    case kByDescription: {
      std::string_view text =
          walk.mode == kByKeyword ? entry.name.View() : entry.description.View();
      if (walk.pattern.FoundIn(text)) {
        app.db.WriteEntryLine(entry);
        CountAsFound(st);
      }
      break;
    }
    case kView:
    case kEdit:
      if (!isTopic && SameName(walk.string.View(), entry.name.View())) {
        ++walk.levels.entriesOpened;
        return OpenFoundEntry(app, entry, walk.mode == kEdit);
      }
      break;
    default:
      if (isTopic && SameName(entry.name.View(), walk.string.View())) {
        walk.stop = true;
        CountAsFound(st);
      }
      break;
  }
  if (isTopic) {
    // The topic's database is named relative to the database that holds it.
    walk.database.Assign(
        LorLib::EntryFilePath(entry.file.View(), st.path.Current().databaseFileName.View()));
    // Opened here, the file tells which it is, and a descent walks it as it is.
    FileSys2::FileRec& file = walk.levels.topicFile;
    FileLib2::OpenForReading(app.fs, file, walk.database.View());
    walk.databaseId = file.result == FileSys2::fileOk ? app.fs.Identity(file) : std::nullopt;
    if (!walk.databaseId) app.fs.CloseFile(file);
    // A topic found by -T is browsed wherever it leads; any other topic that
    // leads back into the walk's own way down is passed by.
    if (walk.stop || !walk.databaseId || !walk.chain.Holds(*walk.databaseId)) {
      walk.descend = true;
      walk.topic = entry;
    } else {
      app.fs.CloseFile(file);
    }
  }
  return false;
}

// One pass over the current level from its current record, up to the end of
// its database or up to a topic to descend into. The records are read in
// blocks and examined from memory; the block is read again after an entry
// was opened, so what is examined is what the file holds then.
void WalkLevel(Lor19::App& app, Walk& walk) {
  Lor19::TopicLevel& level = app.st.path.Current();
  LevelFiles& levels = walk.levels;
  const int depth = app.st.path.depth;
  LorLib::DatabaseFile& f = levels.files[depth];
  if (f.IsOpen() && levels.countUnread[depth]) {
    levels.countUnread[depth] = false;
    f.name = level.databaseFileName;
    app.db.ReadCount(f, true);
  } else if (f.IsOpen() && levels.openedAt[depth] == levels.entriesOpened) {
    // Back from a descent: the level's count as it was read, its records
    // read again below.
  } else {
    levels.Close(app, depth);
    app.db.Open(f, level.databaseFileName.View(), LorLib::OpenMode::kRead);
    levels.openedAt[depth] = levels.entriesOpened;
  }
  if (f.result != FileSys2::fileOk) {  // a level that cannot be opened is empty
    levels.Close(app, depth);
    return;
  }
  const std::uint32_t count = f.count;
  std::uint32_t first = 0, held = 0;  // the block: records first .. first + held - 1
  std::uint64_t opened = levels.entriesOpened;
  do {
    bool advanced = false;
    const std::uint32_t current = level.current.Get();
    if (current <= count) {
      if (opened != levels.entriesOpened) {
        held = 0;
        opened = levels.entriesOpened;
      }
      if (current < first || current - first >= held) {
        first = current;
        held = app.db.ReadEntries(f, current, levels.block.data(),
                                  std::min(count - current + 1, LorLib::kEntriesPerRead));
      }
      if (current - first < held) {
        advanced = Examine(app, walk, levels.block[current - first]);
      } else {
        // A record the file no longer holds whole is read alone, as it stands.
        LorLib::Entry entry;
        app.db.ReadEntry(f, current, entry);
        advanced = Examine(app, walk, entry);
      }
    }
    if (!walk.descend && !advanced) level.current.Set(level.current.Get() + 1);
  } while (level.current.Get() <= count && !walk.descend);
  if (!walk.descend) levels.Close(app, depth);
}

}  // namespace

void CountAsFound(Lor19::ProgramState& st) {
  st.found = true;
}

void ForgetFound(Lor19::ProgramState& st) {
  st.found = false;
}

bool ContainsText(std::string_view pattern, std::string_view text) {
  return PasFun::FoldedText(pattern).FoundIn(text);
}

bool SameName(std::string_view a, std::string_view b) {
  // Compared in place, ignoring ASCII case, like ContainsText.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (PasFun::UpperChar(a[i]) != PasFun::UpperChar(b[i])) return false;
  }
  return true;
}

void AskSearchString(Lor19::App& app, int mode, Lor19::Text128& string) {
  if (PasFun::CountWords(string.View()) > 0) return;
  ArgumentCursor arguments(app.st);
  PasFun::ClearString(string);
  SearchDialog(app, mode, string);
  // A hand-off during this search replays the saved line; with the option
  // alone in it the resumed start would ask again, so it gets the typed
  // string (the dialog's field is far shorter than the line).
  arguments.SaveTyped(kSearchModeTexts[mode].optionWord, string);
}

SearchResult SearchEntries(Lor19::App& app, int mode, const Lor19::Text128& string) {
  Lor19::ProgramState& st = app.st;
  Lor19::TopicPath& path = st.path;
  Chain chain(app);
  LevelFiles levels;
  // Every database and directory of the tree is mapped once in this walk.
  Dos::PathMemo memo(app.host);
  const PasFun::FoldedText pattern(string.View());
  SearchResult result = SearchResult::kDone;
  bool finished = false;
  while (!finished) {
    Walk walk{mode, string, pattern, chain, levels};
    WalkLevel(app, walk);
    if (walk.descend) {
      // At the deepest level the topic replaces the level it was found in.
      const bool replacing = path.depth == Lor19::kMaxDepth;
      if (!replacing) ++path.depth;
      levels.Close(app, path.depth);
      if (levels.topicFile.IsOpen()) {
        // The database the topic was opened as is the one walked.
        std::swap(levels.files[path.depth].desc, levels.topicFile.desc);
        levels.files[path.depth].result = FileSys2::fileOk;
        levels.openedAt[path.depth] = levels.entriesOpened;
        levels.countUnread[path.depth] = true;
      }
      chain.Entered(path.depth, walk.databaseId, replacing);
      Lor19::TopicLevel& level = path.Current();
      level.topic = walk.topic;
      level.databaseFileName = walk.database;
      level.SetPosition({1, 1});
      if (walk.stop) {
        result = SearchResult::kBrowseTopic;
        finished = true;
      }
    } else if (path.depth > 0) {
      chain.Left(path.depth);
      --path.depth;
      path.Current().current.Set(path.Current().current.Get() + 1);
    } else {
      finished = true;
    }
  }

  if (!st.found) {
    switch (mode) {
      case kByKeyword:
        app.host.WriteLine("No suitable entries found");
        break;
      case kTopic:
        app.host.WriteLine("No such topic");
        break;
      default:
        app.host.WriteLine("No entry matching " + string.ToString() + " found");
        break;
    }
  }
  ForgetFound(st);
  path.Current().SetPosition({1, 1});
  return result;
}

}  // namespace Entries
