/*
 * Keeps a full-text index of a tree of databases in one SQLite file and answers searches from it.
 * RefreshFile takes the RefreshLock, opens the file for writing and calls Index::Refresh, which
 * has Walker list the entries, compares them with the stored rows and writes the differences in
 * one transaction. Index::Find reads the same tables in tiers, from exact names down to pieces
 * inside words. Beside the index lie a .lock file, locked during a refresh, and a .stale file
 * whose presence marks the index as out of date. StartRefresh starts the work in a separate
 * process.
 */
#include "db/text_index.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "db/filesys2.h"
#include "db/lorlib.h"
#include "db/text_extract.h"

namespace TextIndex {

namespace {

// Index::Open refuses a file with another number, and RefreshFile then makes it anew. A change to
// kSchema needs a new number, because CREATE ... IF NOT EXISTS leaves the tables of an existing
// file as they were.
constexpr int kSchemaVersion = 1;

// ASCII letters only. Stored names and typed text are both folded this way, so they can be
// compared byte for byte.
char Lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string LowerAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = Lower(c);
  return out;
}

// The typed text with its blanks at either end dropped and the runs inside
// it made one blank.
std::string Squeezed(std::string_view s) {
  std::string out;
  for (char c : s) {
    if (c == ' ' || c == '\t') {
      // A blank is added only after something else, which drops those at the start; one left at
      // the end goes below. "  a \t b " becomes "a b".
      if (!out.empty() && out.back() != ' ') out += ' ';
    } else {
      out += c;
    }
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// Splits at blanks and nothing else, so punctuation stays: "ioctl(2)" is one piece here, where
// Words makes "ioctl" and "2" of it. The last tier of FindIn needs the pieces as typed.
std::vector<std::string> BlankWords(std::string_view s) {
  std::vector<std::string> words;
  std::string word;
  for (char c : s) {
    if (c == ' ' || c == '\t') {
      if (!word.empty()) words.push_back(LowerAscii(word));
      word.clear();
    } else {
      word += c;
    }
  }
  if (!word.empty()) words.push_back(LowerAscii(word));
  return words;
}

// A prepared statement that finalizes itself.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) {
    // A statement that does not compile leaves stmt_ null. Step then returns an error, so a loop
    // that waits for SQLITE_ROW sees no rows; code that must tell this from an empty result asks
    // Ok.
    if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) stmt_ = nullptr;
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  bool Ok() const { return stmt_ != nullptr; }
  Statement& Bind(int i, std::string_view text) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes at once, so a temporary string may be bound.
    // Parameters count from 1, columns from 0.
    sqlite3_bind_text(stmt_, i, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    return *this;
  }
  // SQLite does not treat a BLOB and a TEXT of the same bytes as equal, so what is stored as a
  // blob, such as an entry's key, must be bound as one.
  Statement& BindBlob(int i, std::string_view bytes) {
    sqlite3_bind_blob(stmt_, i, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
    return *this;
  }
  Statement& BindPointer(int i, void* p, const char* type) {
    sqlite3_bind_pointer(stmt_, i, p, type, nullptr);
    return *this;
  }
  Statement& Bind(int i, std::int64_t v) {
    sqlite3_bind_int64(stmt_, i, v);
    return *this;
  }
  // SQLITE_ROW, SQLITE_DONE or an error.
  int Step() { return stmt_ ? sqlite3_step(stmt_) : SQLITE_ERROR; }
  // For statements whose rows do not matter. It resets the statement and clears its parameters, so
  // the next use has to bind them all again.
  bool Run() {
    const int rc = Step();
    Reset();
    return rc == SQLITE_DONE || rc == SQLITE_ROW;
  }
  void Reset() {
    if (!stmt_) return;
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
  }
  std::int64_t Int(int col) { return sqlite3_column_int64(stmt_, col); }
  double Real(int col) { return sqlite3_column_double(stmt_, col); }
  std::string Text(int col) {
    // The blob is asked for before its length, the order SQLite requires. Read this way a value
    // keeps NULs inside it; NULL and an empty value both give "".
    const void* p = sqlite3_column_blob(stmt_, col);
    const int n = sqlite3_column_bytes(stmt_, col);
    return p ? std::string(static_cast<const char*>(p), static_cast<std::size_t>(n))
             : std::string();
  }

 private:
  sqlite3_stmt* stmt_ = nullptr;
};

// Runs the statements in sql in turn and stops at the first that fails. error is written on
// failure only, and the message belongs to SQLite, so it is copied before it is freed.
bool Exec(sqlite3* db, const char* sql, std::string& error) {
  char* message = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
  error = message ? message : sqlite3_errmsg(db);
  sqlite3_free(message);
  return false;
}

// meta keeps no text of its own but points at the rows of entry, so removing its words takes the
// very values that were indexed. doc keeps neither text nor word positions, and its rowid is what
// entry.body holds. A body of 0 means that the entry has no text in doc.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS info(k TEXT PRIMARY KEY, v);"
    // One row per entry: the record's own fields as DOS text (key, dosname),
    // what the index searches in the host's character set, and the state of
    // its document when it was read.
    "CREATE TABLE IF NOT EXISTS entry("
    "  id INTEGER PRIMARY KEY, seq INTEGER NOT NULL, key BLOB UNIQUE NOT NULL,"
    "  name TEXT, description TEXT, path TEXT, section TEXT, lname TEXT, lsearch TEXT,"
    "  record BLOB, file TEXT, mtime INTEGER, size INTEGER, body INTEGER, summary TEXT,"
    "  textsize INTEGER);"
    "CREATE INDEX IF NOT EXISTS entry_lname ON entry(lname);"
    "CREATE INDEX IF NOT EXISTS entry_body ON entry(body);"
    "CREATE TABLE IF NOT EXISTS dbfile(path TEXT PRIMARY KEY, mtime INTEGER, size INTEGER);"
    "CREATE TABLE IF NOT EXISTS mount(key BLOB PRIMARY KEY, db TEXT);"
    "CREATE VIRTUAL TABLE IF NOT EXISTS meta USING fts5(name, description, path, section,"
    "  content='entry', content_rowid='id', tokenize='unicode61 remove_diacritics 2');"
    // The words of the documents, no copy of the text ("_" joins the words
    // of a name, so SO_REUSEADDR is one word of the text). A
    // document read again gets a new row; the old one is left behind, no
    // entry points at it, and the index is rebuilt when those outnumber the
    // live ones.
    "CREATE VIRTUAL TABLE IF NOT EXISTS doc USING fts5(text, content='', detail=none,"
    "  tokenize='unicode61 remove_diacritics 2 tokenchars ''_''');";

// A key that is absent and a query that fails both give otherwise, so a new file needs no starting
// values.
std::int64_t InfoInt(sqlite3* db, const char* key, std::int64_t otherwise) {
  Statement s(db, "SELECT v FROM info WHERE k = ?1");
  s.Bind(1, std::string_view(key));
  return s.Step() == SQLITE_ROW ? s.Int(0) : otherwise;
}

void SetInfo(sqlite3* db, const char* key, std::int64_t v) {
  Statement s(db, "INSERT OR REPLACE INTO info(k, v) VALUES(?1, ?2)");
  s.Bind(1, std::string_view(key)).Bind(2, v);
  s.Run();
}

std::string StalePath(const std::string& indexPath) {
  return indexPath + ".stale";
}
// The lock is on a file of its own because RefreshFile may unlink the index and make a new one; a
// lock on the index itself would go away with the old file.
std::string LockPath(const std::string& indexPath) {
  return indexPath + ".lock";
}

// The state by which a change is noticed. A missing file keeps -1 in both numbers, which are
// stored like any others, so its appearing later shows as a change too.
struct FileState {
  std::int64_t mtime = -1;  // nanoseconds; -1: no file
  std::int64_t size = -1;
  bool publicText = false;
};

FileState StateOf(const std::string& path) {
  FileState s;
  struct stat st {};
  if (path.empty() || ::stat(path.c_str(), &st) != 0) return s;
  // Whole nanoseconds, so that two writes within one second differ: 1 s and 5 ns give 1000000005.
  s.mtime = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  s.size = static_cast<std::int64_t>(st.st_size);
  s.publicText = S_ISREG(st.st_mode) && (st.st_mode & S_IROTH);
  return s;
}

// One entry as the walk met it.
struct Walked {
  // The names from the root down, joined by kKeySeparator. Refresh recognizes an entry by it from
  // one run to the next, so a renamed entry counts as one removed and one added.
  std::string key;
  LorLib::Entry record;
  std::string name, description, path;  // host text
  std::string file;                     // host path of its document, "" when no text
};

// Goes through the tree of databases depth first and collects the entries, with a topic before
// what lies below it. visited_ is not cleared, so one Walker serves for one Run.
class Walker {
 public:
  explicit Walker(const Dos::Host& host) : host_(host), fs_(host), db_(fs_, host) {
    fs_.readOnlyOpen = true;
  }

  void Run(std::string_view rootDatabase) {
    const std::string root(rootDatabase);
    // Noted before the database is opened, so that it is watched for changes even when it cannot
    // be read now.
    if (auto mapped = host_.MapPath(root)) databases.push_back(*mapped);
    Walk(root, "", "", 0);
  }

  std::vector<Walked> entries;
  std::vector<std::string> databases;  // host paths of every database walked
  std::vector<Index::Mount> mounts;

 private:
  void Walk(const std::string& dosName, const std::string& keyPrefix, const std::string& pathPrefix,
            int depth) {
    const std::optional<FileSys2::FileIdentity> id = fs_.Identity(dosName);
    if (!id) return;
    for (const auto& way : way_) {
      if (way == *id) return;  // a topic that leads back up: a cycle
    }
    // A database that two topics lead to is walked under the first of them alone, so its entries
    // are listed once.
    if (!visited_.insert({id->device, id->inode}).second) return;
    LorLib::DatabaseFile f;
    db_.Open(f, dosName, LorLib::OpenMode::kRead);
    if (f.result != FileSys2::fileOk) return;
    const std::uint32_t count = f.count;
    std::vector<LorLib::Entry> records(count);
    std::uint32_t read = 0;
    while (read < count) {
      // Records count from 1, hence read + 1. Were a block 100 records, a count of 250 would be
      // read as 100, 100 and 50, starting at 1, 101 and 201. A block that comes back short ends
      // the reading, and records is then cut to what arrived.
      const std::uint32_t want = std::min(LorLib::kEntriesPerRead, count - read);
      const std::uint32_t got = db_.ReadEntries(f, read + 1, records.data() + read, want);
      read += got;
      if (got < want) break;
    }
    // Closed before going down, so the number of open files does not grow with the depth of the
    // tree.
    fs_.CloseFile(f);
    records.resize(read);
    way_.push_back(*id);
    for (const LorLib::Entry& record : records) {
      Walked w;
      w.record = record;
      w.key = keyPrefix + std::string(record.name.View());
      w.name = host_.HostText(record.name.View());
      w.description = host_.HostText(record.description.View());
      w.path = pathPrefix;
      const std::string resolved = LorLib::EntryFilePath(record.file.View(), dosName);
      // Entries of other types keep an empty file, and Refresh stores them without a text.
      if (record.Type() == LorLib::kLorPage) {
        // Of a File of two words, the second names the file.
        std::string checked = resolved;
        // "a b.txt" gives "b.txt".
        if (const std::size_t blank = checked.find(' '); blank != std::string::npos) {
          checked.erase(0, blank + 1);
        }
        w.file = HostPath(checked);
      }
      const bool topic = record.Type() == LorLib::kTopic;
      // w is moved from here; what follows reads the entry through entries instead.
      entries.push_back(std::move(w));
      if (topic && resolved.size() >= 2 && (resolved[0] == 'M' || resolved[0] == 'm') &&
          resolved[1] == ':') {
        // The machine's documents have an index of their own.
        mounts.push_back({entries.back().key, resolved});
        continue;
      }
      if (topic && depth < kMaxDepth) {
        if (auto mapped = host_.MapPath(resolved)) {
          const std::size_t before = databases.size();
          databases.push_back(*mapped);
          const std::size_t walkedBefore = entries.size();
          // self refers into entries, which the recursion below may reallocate, so the key and the
          // path for the children are made as strings of their own before Walk is called.
          const Walked& self = entries[walkedBefore - 1];
          const std::string childKey = self.key + kKeySeparator;
          const std::string childPath =
              pathPrefix.empty() ? self.name : pathPrefix + " \\ " + self.name;
          Walk(resolved, childKey, childPath, depth + 1);
          if (entries.size() == walkedBefore && databases.size() == before + 1) {
            // nothing below: the database is still watched (it may appear)
          }
        }
      }
    }
    way_.pop_back();
  }

  // A File that is a host path already (the machine's pages) is taken as it
  // is when it names a file, or when nothing of that name is there. Any
  // other is mapped as the file layer maps it, with each directory's names
  // listed once: a lookup ignoring case, or by a name's 8.3 form (the links
  // to long paths), lists the directory, which over thousands of pages in
  // one directory is the whole cost of a walk.
  std::string HostPath(const std::string& dosPath) {
    struct stat st {};
    // ENOENT is accepted so that a page missing for the moment keeps its own path, and is not
    // looked up under some other name.
    if (dosPath.starts_with('/') && dosPath.find('\\') == std::string::npos &&
        (::stat(dosPath.c_str(), &st) == 0 || errno == ENOENT)) {
      return dosPath;
    }
    const std::size_t cut = dosPath.find_last_of("\\/");
    if (cut == std::string::npos || cut + 1 >= dosPath.size()) {
      return host_.MapPath(dosPath).value_or("");
    }
    const std::string dirDos = dosPath.substr(0, cut + 1);
    const std::string name = dosPath.substr(cut + 1);
    auto dir = dirs_.find(dirDos);
    // A directory that cannot be mapped is kept as "", so it is not tried again for each of its
    // names.
    if (dir == dirs_.end()) dir = dirs_.emplace(dirDos, host_.MapPath(dirDos).value_or("")).first;
    if (dir->second.empty()) return host_.MapPath(dosPath).value_or("");
    std::string hostDir = dir->second;
    if (hostDir.back() != '/') hostDir += '/';
    // The name exactly as written is tried first, which spares the listing when the case is right.
    if (::lstat((hostDir + name).c_str(), &st) == 0) return hostDir + name;
    auto listing = listings_.find(hostDir);
    if (listing == listings_.end()) {
      Listing l;
      for (const std::string& n : Dos::ReadDirectory(hostDir)) {
        // Names that differ in case, or are cut to the same short form, fall on one key. The
        // smallest in byte order wins, so the choice does not depend on the order in which the
        // directory is listed.
        auto keep = [&n](std::map<std::string, std::string>& m, std::string k) {
          auto [it, added] = m.emplace(std::move(k), n);
          if (!added && n < it->second) it->second = n;
        };
        keep(l.byName, Upper(n));
        keep(l.byShortForm, Upper(ShortForm(n)));
      }
      listing = listings_.emplace(hostDir, std::move(l)).first;
    }
    const std::string key = Upper(name);
    // A full name goes before a short form, so a file really called README.TXT is not hidden by a
    // longer name that is cut to the same letters.
    if (auto it = listing->second.byName.find(key); it != listing->second.byName.end()) {
      return hostDir + it->second;
    }
    if (auto it = listing->second.byShortForm.find(key); it != listing->second.byShortForm.end()) {
      return hostDir + it->second;
    }
    return host_.MapPath(dosPath).value_or("");
  }

  static std::string Upper(std::string s) {
    for (char& c : s) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return s;
  }
  // The 8.3 form a name is cut to: the base up to its first dot cut at 8,
  // the extension from that dot cut at 3.
  static std::string ShortForm(std::string_view name) {
    // "readmefirst.html" gives "readmefi.htm", and "archive.tar.gz" gives "archive.tar", since the
    // first dot counts and what follows the three letters is dropped.
    const std::size_t dot = name.find('.');
    std::string base(name.substr(0, dot).substr(0, 8));
    if (dot == std::string_view::npos) return base;
    return base + std::string(name.substr(dot, 4));
  }

  struct Listing {
    std::map<std::string, std::string> byName, byShortForm;
  };
  // dirs_ goes from a DOS directory, its last separator included, to the host's; listings_ holds
  // the names in a host directory. Both last as long as the Walker, so files made during a walk
  // may go unseen.
  std::map<std::string, std::string> dirs_;
  std::map<std::string, Listing> listings_;

  // Members are built in the order they are declared, and db_ is built on fs_, so these three must
  // keep their order.
  const Dos::Host& host_;
  FileSys2::FileSystem fs_;
  LorLib::Database db_;
  // The databases from the root down to the one being walked. Walk adds its own after reading the
  // records and takes it off at its end.
  std::vector<FileSys2::FileIdentity> way_;
  std::set<std::pair<std::uint64_t, std::uint64_t>> visited_;
};

// The description the index holds: the record's, and a summary the document
// gives where it says more.
std::string FullDescription(const std::string& description, const std::string& summary) {
  if (summary.empty()) return description;
  const std::string d = LowerAscii(description), s = LowerAscii(summary);
  // An empty description lands here too, since every text starts with "". "formatted output" with
  // the summary "formatted output conversion" gives the summary; a summary already inside the
  // description adds nothing, and otherwise the two are joined.
  if (s.starts_with(d)) return summary;
  if (d.find(s) != std::string::npos) return description;
  return description + " " + summary;
}

std::string Lsearch(const std::string& name, const std::string& description,
                    const std::string& path) {
  // The line breaks keep the fields apart: a piece without one cannot match across the end of a
  // name and the start of its description.
  return LowerAscii(name + "\n" + description + "\n" + path);
}

// Whether the index's own tokenizer finds a word in text: a character
// outside ASCII may be a letter or a mark such as "·" or "«", which the
// index never holds, and a phrase of no word matches nothing.
bool HasToken(sqlite3* db, std::string_view text) {
  fts5_api* api = nullptr;
  {
    // This is how FTS5 gives out its C interface: the statement writes the address into api when
    // it is stepped. When a step here fails the answer is true, so that the word is kept and
    // searched for.
    Statement s(db, "SELECT fts5(?1)");
    if (!s.Ok()) return true;
    s.BindPointer(1, &api, "fts5_api_ptr");
    s.Step();
  }
  fts5_tokenizer tokenizer{};
  void* context = nullptr;
  if (!api || api->xFindTokenizer(api, "unicode61", &context, &tokenizer) != SQLITE_OK) {
    return true;
  }
  // These match the options of the tokenizer in kSchema; with others, a word could be judged
  // differently here than in the index.
  const char* arguments[] = {"remove_diacritics", "2"};
  Fts5Tokenizer* t = nullptr;
  if (tokenizer.xCreate(context, arguments, 2, &t) != SQLITE_OK) return true;
  bool found = false;
  // SQLITE_DONE from the callback ends the work at the first word found, as more would not change
  // the answer.
  tokenizer.xTokenize(t, &found, FTS5_TOKENIZE_QUERY, text.data(), static_cast<int>(text.size()),
                      [](void* seen, int, const char*, int, int, int) {
                        *static_cast<bool*>(seen) = true;
                        return SQLITE_DONE;
                      });
  tokenizer.xDelete(t);
  return found;
}

}  // namespace

// Cuts text into lower-case words of ASCII letters, digits, "_" and bytes from 0x80 up:
// "SO_REUSEADDR, tcp(7)" gives so_reuseaddr, tcp and 7. "_" counts here because the doc table
// joins words with it. Repeated words stay in the list.
std::vector<std::string> Words(std::string_view text) {
  std::vector<std::string> words;
  std::string word;
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if ((u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u >= 0x80 ||
        u == '_') {
      word += Lower(c);
    } else if (!word.empty()) {
      words.push_back(word);
      word.clear();
    }
  }
  if (!word.empty()) words.push_back(word);
  return words;
}

// A lower rank comes first, and a bare digit goes before the same digit with a suffix: "1" is 0,
// "8" is 2, "3" is 4, "3posix" is 5. Other sections, such as "n", get 50 and entries without one
// 100. FindIn relies on ranks staying below 1000.
int SectionRank(std::string_view section) {
  static constexpr char kOrder[] = {'1', '8', '3', '2', '5', '4', '9', '6', '7'};
  if (section.empty()) return 100;
  for (int i = 0; i < 9; ++i) {
    if (section[0] == kOrder[i]) return section.size() == 1 ? 2 * i : 2 * i + 1;
  }
  return 50;
}

Index::~Index() {
  // sqlite3_close refuses while a statement is open. The methods here keep their statements as
  // locals, which are finalized before the Index goes.
  sqlite3_close(db_);
}

std::unique_ptr<Index> Index::Open(const std::string& path, bool forWriting, std::string& error,
                                   bool publicFile) {
  {
    // Made with its mode before SQLite sees it; its journal files take the
    // same mode. Only a plain file is handed on: SQLite would wait for ever
    // on a FIFO put in its place.
    const int fd =
        forWriting ? ::open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK,
                            publicFile ? 0644 : 0600)
                   : ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
      error = std::string(forWriting ? "cannot make " : "cannot open ") + path + ": " +
              std::strerror(errno);
      return nullptr;
    }
    struct stat st {};
    const bool plain = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    ::close(fd);
    if (!plain) {
      error = path + " is not a plain file";
      return nullptr;
    }
  }
  sqlite3* db = nullptr;
  // No flag to create the file: it exists by now, and SQLite takes an empty file for an empty
  // database.
  const int flags = forWriting ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY;
  if (sqlite3_open_v2(path.c_str(), &db, flags | SQLITE_OPEN_NOFOLLOW, nullptr) != SQLITE_OK) {
    error = db ? sqlite3_errmsg(db) : "cannot open the index";
    // SQLite may hand back a connection even when opening fails, and it has to be closed like a
    // good one.
    sqlite3_close(db);
    return nullptr;
  }
  // Waits up to two seconds for a lock that another process holds before giving up with an error.
  sqlite3_busy_timeout(db, 2000);
  // From here on the Index owns db, so the early returns below close it.
  std::unique_ptr<Index> index(new Index(db));
  if (forWriting) {
    // In WAL mode searches can go on reading the last committed state while a refresh writes.
    if (!Exec(db, "PRAGMA journal_mode=WAL;", error) || !Exec(db, kSchema, error)) return nullptr;
    // 0 stands for a file just made, which gets its number below.
    const std::int64_t version = InfoInt(db, "version", 0);
    if (version != 0 && version != kSchemaVersion) {
      error = "an index of another version";
      return nullptr;
    }
    SetInfo(db, "version", kSchemaVersion);
  } else {
    Statement s(db, "SELECT v FROM info WHERE k = 'version'");
    if (!s.Ok() || s.Step() != SQLITE_ROW || s.Int(0) != kSchemaVersion) {
      error = "no index";
      return nullptr;
    }
  }
  return index;
}

std::uint64_t Index::EntryCount() {
  Statement s(db_, "SELECT count(*) FROM entry");
  return s.Step() == SQLITE_ROW ? static_cast<std::uint64_t>(s.Int(0)) : 0;
}

// Brings the stored rows in line with the tree. The tree is walked before the transaction starts,
// which keeps the walk itself out of the time the write lock is held. On failure everything is
// rolled back and the index answers as before, though stats may already hold counts.
bool Index::Refresh(const Dos::Host& host, std::string_view rootDatabase,
                    const RefreshOptions& options, RefreshStats& stats, std::string& error) {
  Walker walker(host);
  walker.Run(rootDatabase);

  // IMMEDIATE takes the write lock at once, so the rows loaded into old cannot be changed by
  // another writer before they are updated.
  if (!Exec(db_, "BEGIN IMMEDIATE", error)) return false;
  bool ok = true;
  // Keeps the first failure, as later ones may just follow from it. The loops below look at ok and
  // stop.
  auto fail = [&](const char* what) {
    if (ok) error = std::string(what) + ": " + sqlite3_errmsg(db_);
    ok = false;
  };

  // A stored row with its text fields exactly as indexed, because metaDelete has to hand them
  // back. seen is set when the walk meets the key again; rows without it are removed at the end.
  struct Old {
    std::int64_t id;
    std::int64_t seq;
    std::string name, description, path, section, record, file, summary;
    std::int64_t mtime, size, body, textsize;
    bool seen = false;
  };
  std::unordered_map<std::string, Old> old;
  {
    Statement s(db_,
                "SELECT id, seq, key, name, description, path, section, record, file, mtime, "
                "size, body, summary, textsize FROM entry");
    while (s.Step() == SQLITE_ROW) {
      // The values follow the order of Old's members, not that of the columns: summary, column 12,
      // comes before the numbers.
      Old o{s.Int(0),  s.Int(1),   s.Text(3), s.Text(4), s.Text(5), s.Text(6), s.Text(7),
            s.Text(8), s.Text(12), s.Int(9),  s.Int(10), s.Int(11), s.Int(13)};
      old.emplace(s.Text(2), std::move(o));
    }
  }
  // dead counts the rows of doc that no entry points at any more. nextbody is the next free rowid
  // there; numbers are not used again, so an entry cannot come to point at another document's
  // words.
  std::int64_t dead = InfoInt(db_, "dead", 0);
  std::int64_t nextBody = InfoInt(db_, "nextbody", 1);
  bool full = options.full;
  std::int64_t live = 0;
  for (const auto& [key, o] : old) live += o.body != 0;
  // With 5000 live texts the rebuild comes at 5001 dead ones. The floor of 1000 keeps a small
  // index from being rebuilt over and over.
  if (dead > 1000 && dead > live) full = true;
  if (full) {
    std::string ignored;
    if (!Exec(db_, "INSERT INTO doc(doc) VALUES('delete-all'); UPDATE entry SET body = 0;",
              error)) {
      fail("clearing the text");
    }
    // The copies in memory must follow the table; otherwise the loop below would count texts as
    // dead that have just been cleared.
    for (auto& [key, o] : old) o.body = 0;
    dead = 0;
  }

  Statement insertEntry(db_,
                        "INSERT INTO entry(seq, key, name, description, path, section, lname, "
                        "lsearch, record, file, mtime, size, body, summary, textsize) "
                        "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15)");
  Statement updateEntry(db_,
                        "UPDATE entry SET seq = ?2, name = ?3, description = ?4, path = ?5, "
                        "section = ?6, lname = ?7, lsearch = ?8, record = ?9, file = ?10, "
                        "mtime = ?11, size = ?12, body = ?13, summary = ?14, textsize = ?15 "
                        "WHERE id = ?1");
  Statement updateSeq(db_, "UPDATE entry SET seq = ?2 WHERE id = ?1");
  Statement metaInsert(db_,
                       "INSERT INTO meta(rowid, name, description, path, section) "
                       "VALUES(?1, ?2, ?3, ?4, ?5)");
  // FTS5 does not look up what to remove. It takes the words of the values given here, so these
  // must be the old ones, not those about to be stored.
  Statement metaDelete(db_,
                       "INSERT INTO meta(meta, rowid, name, description, path, section) "
                       "VALUES('delete', ?1, ?2, ?3, ?4, ?5)");
  Statement bodyInsert(db_, "INSERT INTO doc(rowid, text) VALUES(?1, ?2)");
  Statement deleteEntry(db_, "DELETE FROM entry WHERE id = ?1");
  if (!insertEntry.Ok() || !updateEntry.Ok() || !metaInsert.Ok() || !metaDelete.Ok() ||
      !bodyInsert.Ok() || !deleteEntry.Ok() || !updateSeq.Ok()) {
    fail("preparing the refresh");
  }

  // The place in the walk, counted from 1. Searches break ties by it, so equal hits come in
  // catalogue order.
  std::int64_t seq = 0;
  for (const Walked& w : walker.entries) {
    if (!ok) break;
    ++seq;
    // The record's bytes as they lie in memory, so that a change in any of its fields shows in one
    // comparison.
    const std::string record(reinterpret_cast<const char*>(&w.record), sizeof w.record);
    const FileState file = StateOf(w.file);
    const std::string section = DocText::ManualSection(w.file);
    auto found = old.find(w.key);
    Old* o = found == old.end() ? nullptr : &found->second;
    if (o) o->seen = true;
    const bool sameRecord = o && o->record == record && o->path == w.path && o->file == w.file;
    // The last condition lets a document that gave no text rest: it has body 0 and textsize 0, and
    // is not tried again until its time or size changes or a full refresh is asked for. A full
    // refresh makes this false for all entries.
    const bool sameFile = o && !full && o->mtime == file.mtime && o->size == file.size &&
                          (o->body != 0 || o->textsize == 0);
    if (sameRecord && sameFile) {
      // An entry put in front moves those behind it by one. Writing the new number alone leaves
      // their words in meta as they are.
      if (o->seq != seq) {
        updateSeq.Bind(1, o->id).Bind(2, seq);
        if (!updateSeq.Run()) fail("updating an entry");
      }
      stats.textBytes += static_cast<std::uint64_t>(o->textsize);
      continue;
    }
    // The document, read again when it changed (or is new).
    std::int64_t body = o ? o->body : 0;
    std::string summary = o ? o->summary : "";
    std::int64_t textsize = o ? o->textsize : 0;
    if (!sameFile || !o) {
      // The old words stay in doc, where nothing will point at them, and are counted towards the
      // next rebuild.
      if (body != 0) ++dead;
      body = 0;
      summary.clear();
      textsize = 0;
      if (!w.file.empty() && file.mtime >= 0) {
        std::optional<DocText::Extracted> text;
        if (!options.publicOnly || file.publicText) text = DocText::DocumentText(w.file);
        // Counts documents due for reading. One that publicOnly holds back is counted too, and
        // then again as unreadable.
        ++stats.read;
        if (text) {
          body = nextBody++;
          bodyInsert.Bind(1, body).Bind(2, text->text);
          if (!bodyInsert.Run()) fail("adding a text");
          summary = text->summary;
          textsize = static_cast<std::int64_t>(text->text.size());
        } else {
          ++stats.unreadable;
        }
      }
    }
    stats.textBytes += static_cast<std::uint64_t>(textsize);
    // The summary is also stored by itself, so that a new description in the record can be joined
    // with it later without opening the document.
    const std::string description = FullDescription(w.description, summary);
    const std::string lname = LowerAscii(w.name);
    const std::string lsearch = Lsearch(w.name, description, w.path);
    if (o) {
      // The old words go before metaInsert adds the new ones under the same rowid; otherwise the
      // entry would still be found by words it has lost.
      metaDelete.Bind(1, o->id).Bind(2, o->name).Bind(3, o->description).Bind(4, o->path);
      metaDelete.Bind(5, o->section);
      if (!metaDelete.Run()) fail("dropping an entry's words");
    }
    // The two statements differ only in their first two parameters.
    Statement& change = o ? updateEntry : insertEntry;
    if (o) {
      change.Bind(1, o->id).Bind(2, seq);
    } else {
      change.Bind(1, seq).BindBlob(2, w.key);
    }
    change.Bind(3, w.name).Bind(4, description).Bind(5, w.path).Bind(6, section);
    change.Bind(7, lname).Bind(8, lsearch).BindBlob(9, record).Bind(10, w.file);
    change.Bind(11, file.mtime).Bind(12, file.size).Bind(13, body).Bind(14, summary);
    change.Bind(15, textsize);
    if (!change.Run()) {
      fail("storing an entry");
      break;
    }
    // Read before metaInsert runs, since another insert on this connection would change it.
    const std::int64_t id = o ? o->id : sqlite3_last_insert_rowid(db_);
    metaInsert.Bind(1, id).Bind(2, w.name).Bind(3, description).Bind(4, w.path).Bind(5, section);
    if (!metaInsert.Run()) fail("adding an entry's words");
  }
  // What the walk did not meet is no longer in the catalogue. Its words, its row and its claim on
  // a text go together.
  for (auto& [key, o] : old) {
    if (!ok) break;
    if (o.seen) continue;
    metaDelete.Bind(1, o.id).Bind(2, o.name).Bind(3, o.description).Bind(4, o.path);
    metaDelete.Bind(5, o.section);
    if (!metaDelete.Run()) fail("dropping an entry's words");
    deleteEntry.Bind(1, o.id);
    if (!deleteEntry.Run()) fail("dropping an entry");
    if (o.body != 0) ++dead;
    ++stats.removed;
  }
  // Both lists are short and are written afresh, so a database that is no longer walked stops
  // being watched.
  if (ok && !Exec(db_, "DELETE FROM dbfile", error)) fail("dropping the databases");
  if (ok && !Exec(db_, "DELETE FROM mount", error)) fail("dropping the machine topics");
  {
    Statement addMount(db_, "INSERT OR REPLACE INTO mount(key, db) VALUES(?1, ?2)");
    for (const Index::Mount& m : walker.mounts) {
      if (!ok) break;
      addMount.BindBlob(1, m.key).Bind(2, m.database);
      if (!addMount.Run()) fail("noting a machine topic");
    }
  }
  {
    Statement addDb(db_, "INSERT OR REPLACE INTO dbfile(path, mtime, size) VALUES(?1, ?2, ?3)");
    for (const std::string& d : walker.databases) {
      if (!ok) break;
      // A database that does not exist is stored with -1 for time and size, so its appearing later
      // makes OlderThanCatalogue true.
      const FileState s = StateOf(d);
      addDb.Bind(1, d).Bind(2, s.mtime).Bind(3, s.size);
      if (!addDb.Run()) fail("noting a database");
    }
  }
  if (ok) {
    // Stored inside the transaction, so the counters cannot part from the rows they describe when
    // something fails.
    SetInfo(db_, "dead", dead);
    SetInfo(db_, "nextbody", nextBody);
    SetInfo(db_, "refreshed", 1);
  }
  if (!ok) {
    std::string ignored;
    Exec(db_, "ROLLBACK", ignored);
    return false;
  }
  if (!Exec(db_, "COMMIT", error)) {
    std::string ignored;
    Exec(db_, "ROLLBACK", ignored);
    return false;
  }
  stats.entries = static_cast<std::uint64_t>(seq);
  return true;
}

std::vector<Index::Mount> Index::Mounts() {
  std::vector<Mount> mounts;
  Statement s(db_, "SELECT key, db FROM mount ORDER BY key");
  while (s.Step() == SQLITE_ROW) mounts.push_back({s.Text(0), s.Text(1)});
  return mounts;
}

// Compares the time and size of the database files with those the last refresh noted, and opens
// none of them. Documents are not looked at, so a change in one of them alone does not show here.
bool Index::OlderThanCatalogue() {
  if (InfoInt(db_, "refreshed", 0) == 0) return true;
  Statement s(db_, "SELECT path, mtime, size FROM dbfile");
  while (s.Step() == SQLITE_ROW) {
    const FileState now = StateOf(s.Text(0));
    if (now.mtime != s.Int(1) || now.size != s.Int(2)) return true;
  }
  return false;
}

bool Index::Damaged() {
  sqlite3_stmt* s = nullptr;
  // The argument 1 stops the check at its first finding. A sound file gives the single row "ok".
  int rc = sqlite3_prepare_v2(db_, "PRAGMA quick_check(1)", -1, &s, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_step(s);
  // The low byte is the basic result code; the bits above it carry details. Other errors, such as
  // a busy database, do not count as damage, so RefreshFile does not throw an index away for them.
  bool damaged = (rc & 0xFF) == SQLITE_CORRUPT || (rc & 0xFF) == SQLITE_NOTADB;
  if (rc == SQLITE_ROW) {
    const unsigned char* result = sqlite3_column_text(s, 0);
    damaged = !result || std::strcmp(reinterpret_cast<const char*>(result), "ok") != 0;
  }
  sqlite3_finalize(s);
  return damaged;
}

std::vector<Hit> Index::Find(const Query& query) {
  // One read transaction for all the statements: the file is locked and
  // checked once, not once a statement.
  std::string ignored;
  Exec(db_, "BEGIN", ignored);
  std::vector<Hit> hits = FindIn(query);
  Exec(db_, "COMMIT", ignored);
  return hits;
}

// The tiers run from the best kind of match to the weakest, and each adds hits behind those
// already found until the limit is reached. An entry stays in the first tier that finds it.
std::vector<Hit> Index::FindIn(const Query& query) {
  std::vector<Hit> hits;
  const std::string text = LowerAscii(Squeezed(query.text));
  std::vector<std::string> words = Words(text);
  // Words of ASCII alone skip the tokenizer. A word it finds nothing in would match no entry and
  // so, as all words are required, empty the whole result.
  std::erase_if(words, [&](const std::string& w) {
    return std::any_of(w.begin(), w.end(), [](char c) { return c & 0x80; }) && !HasToken(db_, w);
  });
  if (text.empty()) return hits;
  std::unordered_set<std::int64_t> seen;
  // The separator must follow at once: below Net lies the key of Net's own tcp, but not that of
  // Network. The topic itself is not part of the result.
  auto under = [&](const std::string& key) {
    return query.under.empty() ||
           (key.size() > query.under.size() && key.starts_with(query.under) &&
            key[query.under.size()] == kKeySeparator);
  };
  struct Row {
    std::int64_t id, seq;
    std::string key, section, file;
    double score;
  };
  // Expects rows sorted, best first. It moves their strings out, so rows is of no use afterwards.
  auto take = [&](std::vector<Row>& rows, Tier tier) {
    for (Row& r : rows) {
      if (hits.size() >= query.limit) return;
      if (!seen.insert(r.id).second) continue;
      // A prefix hit is ordered by length and then by section: a name of 7 bytes in section 3 gets
      // 7 * 1000 + 4 = 7004.
      const double order = tier == Tier::kExactName    ? SectionRank(r.section)
                           : tier == Tier::kNamePrefix ? r.score * 1000 + SectionRank(r.section)
                                                       : r.score;
      hits.push_back({std::move(r.key), tier, order, std::move(r.section), std::move(r.file),
                      static_cast<std::uint64_t>(r.seq)});
    }
  };
  // Depends on the order of the columns: id, seq, key, section, file and, when scored is set, the
  // score. Entries outside the asked topic and those already taken are dropped here.
  auto collect = [&](Statement& s, bool scored) {
    std::vector<Row> rows;
    while (s.Step() == SQLITE_ROW) {
      std::string key = s.Text(2);
      if (!under(key)) continue;
      if (seen.count(s.Int(0))) continue;
      rows.push_back(
          {s.Int(0), s.Int(1), std::move(key), s.Text(3), s.Text(4), scored ? s.Real(5) : 0.0});
    }
    return rows;
  };

  // The Name tiers take the text as typed, then without the quotes, brackets
  // and "*" around it that a query language would have ("printf", (sock),
  // conn*), which the word tiers never see.
  std::vector<std::string> names{text};
  {
    constexpr std::string_view kOpen = "\"'([{<", kClose = "\"')]}>*";
    std::size_t a = 0, b = text.size();
    while (a < b && kOpen.find(text[a]) != std::string_view::npos) ++a;
    while (b > a && kClose.find(text[b - 1]) != std::string_view::npos) --b;
    // Added only when something was cut off and something is left: (sock) adds sock, while a lone
    // * adds nothing.
    if (a < b && (a > 0 || b < text.size())) names.push_back(text.substr(a, b - a));
  }
  // The Name itself, in man-db's order of sections.
  for (const std::string& name : names) {
    Statement s(db_, "SELECT id, seq, key, section, file FROM entry WHERE lname = ?1");
    s.Bind(1, name);
    std::vector<Row> rows = collect(s, false);
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
      const int ra = SectionRank(a.section), rb = SectionRank(b.section);
      return ra != rb ? ra < rb : a.seq < b.seq;
    });
    take(rows, Tier::kExactName);
  }
  // Names that start with it: the shortest first.
  for (const std::string& name : names) {
    if (hits.size() >= query.limit) break;
    Statement s(db_,
                "SELECT id, seq, key, section, file, length(lname) FROM entry "
                "WHERE lname > ?1 AND lname < ?2");
    // The bytes added are U+10FFFF, the last code point in UTF-8, so the range takes in the names
    // that go on after the prefix. As a plain comparison it can use the index on lname. The name
    // itself is left out, since the tier above has dealt with it.
    s.Bind(1, name).Bind(2, name + "\xF4\x8F\xBF\xBF");
    std::vector<Row> rows = collect(s, true);
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
      if (a.score != b.score) return a.score < b.score;
      const int ra = SectionRank(a.section), rb = SectionRank(b.section);
      return ra != rb ? ra < rb : a.seq < b.seq;
    });
    take(rows, Tier::kNamePrefix);
  }
  // A text of punctuation alone has names to match but no words, and the search ends here.
  if (words.empty()) return hits;
  // Two words give "conn"* AND "sock"*, each matching as a prefix. Words lets no quote through, so
  // nothing in a word can end its quoted string.
  auto ftsQuery = [&](const char* join) {
    std::string q;
    for (const std::string& w : words) {
      if (!q.empty()) q += join;
      q += "\"" + w + "\"*";
    }
    return q;
  };
  // Every word in the Name, description, path or section.
  if (hits.size() < query.limit) {
    // Over the whole catalogue only the best that can still be kept are read
    // (a letter matches most entries); below a topic every match is looked at.
    Statement s(db_,
                "SELECT e.id, e.seq, e.key, e.section, e.file, m.score FROM "
                "(SELECT rowid, bm25(meta, 10.0, 5.0, 2.0, 1.0) AS score FROM meta "
                "WHERE meta MATCH ?1 ORDER BY score LIMIT ?2) AS m JOIN entry e ON e.id = m.rowid");
    s.Bind(1, ftsQuery(" AND "));
    // Entries already taken may be among the best, so room for them is added: with a limit of 50
    // and 12 seen, 62 are read. A LIMIT of -1 means none.
    s.Bind(2, query.under.empty() ? static_cast<std::int64_t>(query.limit + seen.size()) : -1);
    std::vector<Row> rows = collect(s, true);
    // A Name that a typed word covers more of ranks higher: "conn" is most
    // of connect, less of socketpair (BM25 is below 0, the lower the better).
    for (Row& r : rows) {
      const std::size_t cut = r.key.find_last_of(kKeySeparator);
      const std::string name = LowerAscii(cut == std::string::npos ? r.key : r.key.substr(cut + 1));
      double cover = 0;
      for (const std::string& w : words) {
        if (!name.empty() && name.starts_with(w)) {
          // "conn" covers 4 of the 7 letters of "connect", 0.57, so a score of -2 becomes about
          // -3.14 and moves up. With several words the best cover counts.
          cover = std::max(cover, static_cast<double>(w.size()) / static_cast<double>(name.size()));
        }
      }
      r.score *= 1 + cover;
    }
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
      return a.score != b.score ? a.score < b.score : a.seq < b.seq;
    });
    take(rows, Tier::kWords);
  }
  // Every word there or in the text; from three letters on.
  if (hits.size() < query.limit && text.size() >= 3) {
    // matched goes up to i + 1 only for an entry that had all the words before. With three words,
    // one that misses the second stays at 1 and is dropped in the end.
    std::unordered_map<std::int64_t, int> matched;  // entry -> words matched
    std::unordered_map<std::int64_t, double> score;
    Statement inMeta(db_, "SELECT rowid FROM meta WHERE meta MATCH ?1");
    // One word over the whole catalogue: only the best that can be kept.
    const bool best = words.size() == 1 && query.under.empty();
    Statement inBody(db_, best ? "SELECT e.id, d.score FROM (SELECT rowid, bm25(doc) AS score "
                                 "FROM doc WHERE doc MATCH ?1 ORDER BY score LIMIT ?2) AS d "
                                 "JOIN entry e ON e.body = d.rowid"
                               : "SELECT e.id, bm25(doc) FROM doc JOIN entry e ON "
                                 "e.body = doc.rowid WHERE doc MATCH ?1");
    for (std::size_t i = 0; i < words.size(); ++i) {
      const std::string q = "\"" + words[i] + "\"*";
      std::unordered_set<std::int64_t> these;
      // A word of one or two letters matches names, descriptions and paths only.
      if (words[i].size() >= 3) {
        inBody.Bind(1, q);
        // Rows of documents read again since stand among them, so a few more.
        if (best) inBody.Bind(2, static_cast<std::int64_t>(2 * query.limit + seen.size()));
        while (inBody.Step() == SQLITE_ROW) {
          // The join on body leaves out texts that no entry points at any more.
          const std::int64_t id = inBody.Int(0);
          these.insert(id);
          score[id] += inBody.Real(1);
        }
        inBody.Reset();
      }
      // A single long word is not looked up in meta: that could add only entries without a score,
      // which are dropped below.
      if (words.size() > 1 || words[i].size() < 3) {
        inMeta.Bind(1, q);
        while (inMeta.Step() == SQLITE_ROW) these.insert(inMeta.Int(0));
        inMeta.Reset();
      }
      for (std::int64_t id : these) {
        int& n = matched[id];
        if (n == static_cast<int>(i)) ++n;
      }
    }
    std::vector<Row> rows;
    Statement row(db_, "SELECT id, seq, key, section, file FROM entry WHERE id = ?1");
    for (const auto& [id, n] : matched) {
      // A score exists only where at least one word was found in the document's text, so entries
      // that match by name and description alone are left out of this tier.
      if (n != static_cast<int>(words.size()) || seen.count(id) || !score.count(id)) continue;
      row.Bind(1, id);
      if (row.Step() == SQLITE_ROW) {
        std::string key = row.Text(2);
        if (under(key))
          rows.push_back({id, row.Int(1), std::move(key), row.Text(3), row.Text(4), score[id]});
      }
      row.Reset();
    }
    // matched has no order of its own, so ties are settled by seq, which makes the same search
    // give the same order each time.
    std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
      return a.score != b.score ? a.score < b.score : a.seq < b.seq;
    });
    take(rows, Tier::kText);
  }
  // Last, every word inside a word of the Name, description or path.
  const std::vector<std::string> pieces = BlankWords(text);
  if (hits.size() < query.limit && !pieces.empty() && pieces.size() <= 8) {
    // WHERE 1 lets each condition begin with AND. Only parameter numbers go into the SQL; the
    // typed pieces are bound. instr finds "etco" inside "netcontrol", which no word index can, at
    // the price of reading the whole table, so this comes last.
    std::string sql = "SELECT id, seq, key, section, file FROM entry WHERE 1";
    for (std::size_t i = 0; i < pieces.size(); ++i) {
      sql += " AND instr(lsearch, ?" + std::to_string(i + 1) + ") > 0";
    }
    sql += " ORDER BY seq";
    Statement s(db_, sql.c_str());
    for (std::size_t i = 0; i < pieces.size(); ++i) s.Bind(static_cast<int>(i + 1), pieces[i]);
    std::vector<Row> rows = collect(s, false);
    take(rows, Tier::kInsideWord);
  }
  return hits;
}

std::optional<std::string> CacheDirectory(const Dos::Host& host) {
  std::optional<std::string> cache = host.Env("XDG_CACHE_HOME");
  // A relative XDG_CACHE_HOME is passed over, as the XDG rules ask, and .cache under HOME is used
  // instead. With neither there is no place for an index.
  if (!cache || cache->empty() || (*cache)[0] != '/') {
    const std::optional<std::string> home = host.Env("HOME");
    if (!home || home->empty()) return std::nullopt;
    cache = *home + "/.cache";
  }
  return *cache + "/lor";
}

// Names the index after the root's device and inode, so different paths to one directory share a
// file. Device 0x801 and inode 42 give index-801-2a.sqlite. The longest such name has 47
// characters, which fits the buffer.
std::optional<std::string> UserIndexPath(const Dos::Host& host, const std::string& root) {
  struct stat st {};
  if (::stat(root.c_str(), &st) != 0) return std::nullopt;
  const std::optional<std::string> dir = CacheDirectory(host);
  if (!dir) return std::nullopt;
  char name[64];
  std::snprintf(name, sizeof name, "/index-%llx-%llx.sqlite",
                static_cast<unsigned long long>(st.st_dev),
                static_cast<unsigned long long>(st.st_ino));
  return *dir + name;
}

bool RefreshRunning(const std::string& indexPath) {
  const int fd =
      ::open(LockPath(indexPath).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  // A shared lock is refused while RefreshLock holds its exclusive one. Two callers asking at once
  // do not disturb each other, since shared locks go together. Closing the file gives the lock
  // back.
  const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  ::close(fd);
  return held;
}

// The file's existence is the whole message, so nothing is written to it and marking twice changes
// nothing.
void MarkStale(const std::string& indexPath) {
  const int fd = ::open(StalePath(indexPath).c_str(),
                        O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
  if (fd >= 0) ::close(fd);
}

bool IsMarkedStale(const std::string& indexPath) {
  struct stat st {};
  return ::lstat(StalePath(indexPath).c_str(), &st) == 0;
}

// Makes the directory that the index is to lie in, the outermost missing one first: each call has
// its parent made before its own mkdir. It does not touch the index file itself.
bool MakeIndexDirectory(const std::string& indexPath) {
  const std::size_t slash = indexPath.find_last_of('/');
  if (slash == std::string::npos || slash == 0) return true;
  const std::string dir = indexPath.substr(0, slash);
  struct stat st {};
  if (::stat(dir.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
  if (!MakeIndexDirectory(dir)) return false;
  // EEXIST means that another process made it in the meantime, which serves as well.
  return ::mkdir(dir.c_str(), 0700) == 0 || errno == EEXIST;
}

// Does not wait. A lock held elsewhere leaves fd_ at -1 and failure_ empty, while a file that
// cannot be opened fills failure_; RefreshFile tells the two apart by that.
RefreshLock::RefreshLock(const std::string& indexPath) {
  fd_ = ::open(LockPath(indexPath).c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd_ < 0) failure_ = "cannot open " + LockPath(indexPath) + ": " + std::strerror(errno);
  if (fd_ >= 0 && ::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd_);
    fd_ = -1;
  }
}

RefreshLock::~RefreshLock() {
  // Closing the descriptor releases the lock. The file stays, so that the next process locks the
  // same one.
  if (fd_ >= 0) ::close(fd_);
}

bool RefreshFile(const std::string& indexPath, const std::string& rootFile,
                 const RefreshOptions& options, RefreshStats& stats, std::string& error) {
  RefreshLock lock(indexPath);
  if (!lock.Held()) {
    error = lock.Failure().empty() ? "a refresh of " + indexPath + " is running" : lock.Failure();
    return false;
  }
  const std::size_t slash = rootFile.find_last_of('/');
  // "/data/root.db" gives "/data" and "root.db", which is walked as "C:\root.db"; a bare "root.db"
  // gives ".". A file right under "/" leaves dir empty, which is turned into "/" below.
  const std::string dir = slash == std::string::npos ? "." : rootFile.substr(0, slash);
  const std::string name = slash == std::string::npos ? rootFile : rootFile.substr(slash + 1);
  const Dos::Host host(dir.empty() ? "/" : dir, "lorcat", {}, {});
  // A file that is no index (of another version, or not SQLite's) is made
  // again from nothing; so is one whose pages SQLite finds damaged.
  auto remake = [&] {
    struct stat st {};
    // Only a regular file is deleted, so a link or a directory at that path is left alone and the
    // refresh fails.
    if (::lstat(indexPath.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    ::unlink(indexPath.c_str());
    ::unlink((indexPath + "-wal").c_str());
    ::unlink((indexPath + "-shm").c_str());
    return true;
  };
  std::unique_ptr<Index> index = Index::Open(indexPath, true, error, options.publicOnly);
  if (!index) {
    if (!remake()) return false;
    index = Index::Open(indexPath, true, error, options.publicOnly);
    if (!index) return false;
  }
  // The mark goes first: a change made while this refresh runs marks it again.
  ::unlink(StalePath(indexPath).c_str());
  if (index->Refresh(host, "C:\\" + name, options, stats, error)) return true;
  if (index->Damaged()) {
    // The connection is closed before its files are unlinked. The counts of the failed try are
    // cleared too, or they would be added to those of the second.
    index.reset();
    stats = RefreshStats{};
    if (remake()) index = Index::Open(indexPath, true, error, options.publicOnly);
    if (index && index->Refresh(host, "C:\\" + name, options, stats, error)) return true;
  }
  // The mark was taken away before the refresh, so it is put back for a later try.
  MarkStale(indexPath);
  return false;
}

// Finishes an index that is to be read and no longer changed. Leaving WAL mode moves the log into
// the main file, so that one file holds everything and a reader needs no right to write beside it.
bool Seal(const std::string& indexPath, bool publicFile, std::string& error) {
  sqlite3* db = nullptr;
  bool ok = sqlite3_open_v2(indexPath.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW,
                            nullptr) == SQLITE_OK &&
            Exec(db, "PRAGMA journal_mode=DELETE;", error);
  sqlite3_close(db);
  // Taken last, because SQLite has to be able to write the file until the mode of its journal is
  // changed.
  if (ok && ::chmod(indexPath.c_str(), publicFile ? 0444 : 0400) != 0) {
    error = std::string("cannot set the mode of ") + indexPath + ": " + std::strerror(errno);
    ok = false;
  }
  ::unlink((indexPath + "-wal").c_str());
  ::unlink((indexPath + "-shm").c_str());
  return ok;
}

void StartRefresh(const std::string& programDir, const std::string& rootDir) {
  const std::string program = programDir + "/lorcat";
  const pid_t child = ::fork();
  if (child < 0) return;
  if (child == 0) {
    // The grandchild runs on alone; the child ends at once, so nothing is
    // left for Lor to wait for.
    if (::fork() != 0) ::_exit(0);
    ::setsid();
    // Takes the place of the terminal for input, output and errors, so a refresh in the background
    // prints nothing over the program that started it.
    const int null = ::open("/dev/null", O_RDWR);
    if (null >= 0) {
      ::dup2(null, 0);
      ::dup2(null, 1);
      ::dup2(null, 2);
    }
    ::execl(program.c_str(), program.c_str(), "index", "--quiet", "--", rootDir.c_str(),
            static_cast<char*>(nullptr));
    ::_exit(127);
  }
  // This waits for the first child alone, which ends right after its fork, so the caller is not
  // held up by the refresh. Whether the refresh succeeds is not reported here.
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
}

}  // namespace TextIndex
