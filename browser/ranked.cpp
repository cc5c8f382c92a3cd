/*
 * Asks the full-text index for a typed text and turns the keys it returns into entries of the
 * tree. OpenCatalogueIndex hands out an index when it can be used now; RankedFind::Start needs
 * that index open, fills the hit list and has the machine's hits ranked in, and the readers then
 * take result numbers counted from 1. A key is the Names below the root, joined by the separator.
 * Resolve walks a key down database by database, LandOn copies such a walk into the topic path,
 * and PathKey makes a key from that path.
 */
#include "browser/ranked.h"

#include <sys/stat.h>

#include <cstdlib>
#include <map>

#include "browser/list_view.h"
#include "db/text_extract.h"

namespace Browser {

namespace {

// Empty parts are kept: an empty key gives one empty name, and a key with two separators gives
// three names. The views point into the key's own characters, so the key must outlive them.
std::vector<std::string_view> KeyNames(std::string_view key) {
  std::vector<std::string_view> names;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = key.find(TextIndex::kKeySeparator, start);
    names.push_back(key.substr(start, end == std::string_view::npos ? end : end - start));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return names;
}

}  // namespace

std::unique_ptr<TextIndex::Index> OpenMachineIndex(Lor19::App& app) {
  const std::string& machine = app.host.MachineDir();
  if (machine.empty()) return nullptr;
  // Drive M: names the catalogue through the link a rebuild swaps: the index
  // is opened in the catalogue the link names now, so it stays that one's.
  char* real = ::realpath(machine.c_str(), nullptr);
  if (!real) return nullptr;
  const std::string dir(real);
  std::free(real);
  std::string error;
  return TextIndex::Index::Open(dir + "/" + std::string(TextIndex::kCatalogueIndexName), false,
                                error);
}

CatalogueIndex OpenCatalogueIndex(Lor19::App& app, bool startRefresh) {
  CatalogueIndex out;
  out.path = TextIndex::UserIndexPath(app.host, app.host.DriveC());
  if (!out.path) return out;
  // A running refresh ends the attempt before the index is opened, so no second refresh is started
  // beside it.
  if (TextIndex::RefreshRunning(*out.path)) {
    out.refreshing = true;
    return out;
  }
  std::string error;
  std::unique_ptr<TextIndex::Index> index = TextIndex::Index::Open(*out.path, false, error);
  // An index that fails one of these tests falls through to the refresh below and is not handed
  // out.
  if (index && !TextIndex::IsMarkedStale(*out.path) && !index->OlderThanCatalogue()) {
    if (index->Mounts().empty()) {
      out.index = std::move(index);
      return out;
    }
    // The machine's documents are searched in their own index, made with
    // them; while there is none (a first rebuild runs) the box walks.
    out.machine = OpenMachineIndex(app);
    // The index is handed out only together with the machine's. Alone it would answer without the
    // pages below the mounted topics, and the caller could not tell that they were left out.
    if (out.machine) {
      out.index = std::move(index);
    } else {
      out.refreshing = true;  // the machine's next rebuild brings it
    }
    return out;
  }
  if (startRefresh && TextIndex::MakeIndexDirectory(*out.path)) {
    TextIndex::StartRefresh(app.host.ProgramDir(), app.host.DriveC());
    out.refreshing = true;
  }
  return out;
}

void UpdateCatalogueIndex(Lor19::App& app) {
  const std::optional<std::string> path = TextIndex::UserIndexPath(app.host, app.host.DriveC());
  if (!path) return;
  struct stat st {};
  // lstat looks at the name itself. With nothing there, there is nothing to update and no mark is
  // made.
  if (::lstat(path->c_str(), &st) != 0) return;
  const std::optional<std::string> root = app.host.MapPath(app.st.rootDatabasePath.View());
  TextIndex::RefreshStats stats;
  std::string error;
  // The order of the tests matters: root is read only when it holds a value, and a root database
  // that cannot be mapped marks the index stale without a refresh being tried.
  if (!root || !TextIndex::RefreshFile(*path, *root, {}, stats, error)) TextIndex::MarkStale(*path);
}

void MarkCatalogueIndexStale(Lor19::App& app) {
  const std::optional<std::string> path = TextIndex::UserIndexPath(app.host, app.host.DriveC());
  struct stat st {};
  if (path && ::lstat(path->c_str(), &st) == 0) TextIndex::MarkStale(*path);
}

// Each round finds one Name in one database and, while Names follow, goes on to the database of
// the topic found. A key of three Names ends with three databases, three records and two topics.
// On false, out holds just the part walked so far.
bool Resolve(Lor19::App& app, std::string_view key, Resolved& out) {
  out = Resolved{};
  Lor19::Text128 database = app.st.path.levels[0].databaseFileName;
  const std::vector<std::string_view> names = KeyNames(key);
  for (std::size_t i = 0; i < names.size(); ++i) {
    out.databases.push_back(database);
    LorLib::DatabaseFile f;
    app.db.Open(f, database.View(), LorLib::OpenMode::kRead);
    if (f.result != FileSys2::fileOk) return false;
    LorLib::Entry entry;
    entry.name.Assign(names[i]);
    const LorLib::EntryPlace place = app.db.FindEntry(f, entry);
    if (!place.found) {
      app.fs.CloseFile(f);
      return false;
    }
    app.db.ReadEntry(f, place.index, entry);
    // Noted before the close, so that the test below speaks of the read alone.
    const bool read = f.result == FileSys2::fileOk;
    app.fs.CloseFile(f);
    // The Name read back must equal the key's exactly, whatever FindEntry took for a match.
    if (!read || entry.name.View() != names[i]) return false;
    out.records.push_back(place.index);
    if (i + 1 == names.size()) {
      out.entry = entry;
      return true;
    }
    // Only a topic has a database below it, so a key that goes on past another kind of entry leads
    // nowhere.
    if (entry.Type() != LorLib::kTopic) return false;
    out.topics.push_back(entry);
    database.Assign(LorLib::EntryFilePath(entry.file.View(), database.View()));
  }
  return false;
}

std::string KeyPath(Lor19::App& app, std::string_view key) {
  const std::vector<std::string_view> names = KeyNames(key);
  // A single Name is an entry of the root, and keys leave the root's own Name out, so level 0
  // supplies it.
  if (names.size() < 2) return std::string(app.st.path.levels[0].topic.name.View());
  std::string path;
  for (std::size_t i = 0; i + 1 < names.size(); ++i) {
    if (!path.empty()) path += '\\';
    path += names[i];
  }
  return path;
}

std::string PathKey(const Lor19::App& app) {
  std::string key;
  // Starts at 1 because keys leave the root out. The empty key of depth 0 is what AddMachineHits
  // takes as the whole catalogue.
  for (int level = 1; level <= app.st.path.depth; ++level) {
    if (!key.empty()) key += TextIndex::kKeySeparator;
    key += app.st.path.levels[level].topic.name.View();
  }
  return key;
}

// Needs a place for which Resolve returned true: records and databases then hold one item more
// than topics, so d stays in range at each level.
void LandOn(Lor19::App& app, const Resolved& place) {
  Lor19::TopicPath& path = app.st.path;
  const std::size_t depth = place.topics.size();
  for (std::size_t d = 0; d <= depth; ++d) {
    Lor19::TopicLevel& level = path.levels[d];
    // Level 0 keeps its topic and database, since the root is the same for every result. Below it,
    // topics[d - 1] is the entry that leads to databases[d].
    if (d > 0) {
      level.topic = place.topics[d - 1];
      level.databaseFileName = place.databases[d];
    }
    level.SetPosition({place.records[d], 1});
  }
  path.depth = static_cast<std::uint16_t>(depth);
  // Each level's window shows its bar, by the count its database holds now.
  for (std::size_t d = 0; d <= depth; ++d) {
    Lor19::TopicLevel& level = path.levels[d];
    LorLib::DatabaseFile f;
    app.db.Open(f, level.databaseFileName.View(), LorLib::OpenMode::kRead);
    // A database that cannot be opened counts as empty, so its level still gets a window.
    const std::uint32_t count = f.result == FileSys2::fileOk ? f.count : 0;
    app.fs.CloseFile(f);
    level.first.Set(Showing(level.Position(), count).first);
  }
}

void RankedFind::Start(std::string_view dosText, std::string under, std::size_t limit) {
  TextIndex::Query query;
  query.text = app_.host.HostText(dosText);
  query.under = std::move(under);
  query.limit = limit;
  hits_ = index_.index->Find(query);
  if (index_.machine) AddMachineHits(query);
  words_.clear();
  std::string word;
  // The added blank ends the last word, and runs of blanks give no empty words. MatchLine looks
  // for these words later.
  for (char c : query.text + " ") {
    if (c == ' ') {
      if (!word.empty()) words_.push_back(word);
      word.clear();
    } else {
      word += c;
    }
  }
  // Names met more than once among the results get their section or package.
  std::map<std::string, int> names;
  // Takes the last Name of a key in capitals, so that printf and PRINTF count as the same.
  auto nameOf = [](const std::string& key) {
    const std::size_t sep = key.find_last_of(TextIndex::kKeySeparator);
    std::string name = sep == std::string::npos ? key : key.substr(sep + 1);
    for (char& c : name) c = PasFun::UpperChar(c);
    return name;
  };
  for (const TextIndex::Hit& h : hits_) ++names[nameOf(h.key)];
  // Runs parallel to hits_, so it is filled after the machine's hits are merged, sorted and cut.
  shared_.assign(hits_.size(), false);
  for (std::size_t i = 0; i < hits_.size(); ++i) shared_[i] = names[nameOf(hits_[i].key)] > 1;
  // No result has the number 0, so MatchLine reads afresh. Otherwise result n of this find could
  // show the line kept for result n of the last one.
  lineOf_ = 0;
  line_.clear();
}

void RankedFind::AddMachineHits(const TextIndex::Query& query) {
  // The Names of the machine catalogue's root topics, by their databases.
  std::map<std::string, std::string> roots;
  {
    const std::string rootDb = "M:\\LOR.INI";
    LorLib::DatabaseFile f;
    app_.db.Open(f, rootDb, LorLib::OpenMode::kRead);
    const std::uint32_t count = f.result == FileSys2::fileOk ? f.count : 0;
    for (std::uint32_t i = 1; i <= count; ++i) {
      LorLib::Entry e;
      app_.db.ReadEntry(f, i, e);
      if (f.result != FileSys2::fileOk) break;
      if (e.Type() != LorLib::kTopic) continue;
      std::string db = LorLib::EntryFilePath(e.file.View(), rootDb);
      for (char& c : db) c = PasFun::UpperChar(c);
      // Paths are compared in capitals. When two topics lead to one database, emplace keeps the
      // first.
      roots.emplace(db, std::string(e.name.View()));
    }
    app_.fs.CloseFile(f);
  }
  const char sep = TextIndex::kKeySeparator;
  if (query.under.empty()) {
    // The whole catalogue: the machine's index asked once, each result put
    // below the topic that leads to its part of the machine's documents.
    std::map<std::string, std::string> mountOf;  // machine root topic -> the user's key
    for (const TextIndex::Index::Mount& mount : index_.index->Mounts()) {
      std::string db = mount.database;
      for (char& c : db) c = PasFun::UpperChar(c);
      if (const auto root = roots.find(db); root != roots.end()) {
        mountOf.emplace(root->second, mount.key);
      }
    }
    for (TextIndex::Hit h : index_.machine->Find(query)) {
      const std::size_t cut = h.key.find(sep);
      if (cut == std::string::npos) continue;  // a root topic of the machine itself
      const auto mount = mountOf.find(h.key.substr(0, cut));
      if (mount == mountOf.end()) continue;
      // The machine's root topic gives way to the user's key for it. With / for the separator,
      // LIB/printf mounted at DOCS becomes DOCS/printf.
      h.key = mount->second + h.key.substr(cut);
      hits_.push_back(std::move(h));
    }
  }
  for (const TextIndex::Index::Mount& mount : index_.index->Mounts()) {
    if (query.under.empty()) break;
    std::string db = mount.database;
    for (char& c : db) c = PasFun::UpperChar(c);
    const auto root = roots.find(db);
    if (root == roots.end()) continue;
    // The scope in the machine's keys: all of the topic, or the part of it
    // the find stands in.
    TextIndex::Query q = query;
    const std::string& under = query.under;
    // The find stands above the mount, so all of the machine's topic is in scope. The separator
    // test keeps a scope A from taking in a mount AB.
    if (mount.key.size() > under.size() && mount.key.starts_with(under) &&
        mount.key[under.size()] == sep) {
      q.under = root->second;
    } else if (under == mount.key ||
               (under.size() > mount.key.size() && under.starts_with(mount.key) &&
                under[mount.key.size()] == sep)) {
      // The find stands at the mount or below it, and what follows the mount's key is carried
      // over. With LIB mounted at DOCS, the scope DOCS/C becomes LIB/C, and DOCS becomes LIB.
      q.under = root->second + under.substr(mount.key.size());
    } else {
      continue;
    }
    for (TextIndex::Hit h : index_.machine->Find(q)) {
      h.key = mount.key + h.key.substr(root->second.size());
      hits_.push_back(std::move(h));
    }
  }
  // One ranking: tier by tier, the better first; the user's own entries
  // before the machine's where they rank alike.
  std::stable_sort(hits_.begin(), hits_.end(),
                   [](const TextIndex::Hit& a, const TextIndex::Hit& b) {
                     if (a.tier != b.tier) return a.tier < b.tier;
                     return a.order < b.order;
                   });
  // Both indexes were asked with the same limit, so together they can exceed it. Cutting after the
  // sort drops the lowest ranked.
  if (hits_.size() > query.limit) hits_.resize(query.limit);
}

bool RankedFind::ReadPlain(std::uint32_t n, Resolved& place) {
  if (n < 1 || n > Count()) return false;
  return Resolve(app_, hits_[n - 1].key, place);
}

bool RankedFind::Read(std::uint32_t n, LorLib::Entry& entry) {
  Resolved place;
  if (!ReadPlain(n, place)) {
    entry = LorLib::Entry{};
    return false;
  }
  entry = place.entry;
  if (shared_[n - 1]) {
    const TextIndex::Hit& h = hits_[n - 1];
    std::string label = h.section;
    // Without a section the topic that holds the entry serves as the label. An entry of the root
    // then keeps its plain Name.
    if (label.empty() && !place.topics.empty()) label = place.topics.back().name.View();
    if (!label.empty()) {
      std::string name(entry.name.View());
      name += " (" + label + ")";
      entry.name.Assign(name);
    }
  }
  return true;
}

std::string RankedFind::MatchLine(std::uint32_t n) {
  if (n < 1 || n > Count() || hits_[n - 1].tier != TextIndex::Tier::kText) return "";
  // One line is kept, for the result asked for last, so drawing that row again does not extract
  // the document again. A document that gave no text is remembered as an empty line.
  if (lineOf_ != n) {
    lineOf_ = n;
    line_.clear();
    if (std::optional<DocText::Extracted> text = DocText::DocumentText(hits_[n - 1].file)) {
      line_ = DocText::MatchingLine(text->text, words_);
    }
    for (char& c : line_) {
      // The cast matters where char is signed: the byte 0xC3 would count as -61 and be blanked,
      // though it is 195 and part of the text.
      if (static_cast<unsigned char>(c) < 0x20) c = ' ';
    }
  }
  return line_;
}

}  // namespace Browser
