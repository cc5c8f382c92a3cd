// The full-text index of a catalogue: one SQLite file (FTS5) that holds, for
// every entry reached from a root database through its topics, its Name, its
// description (a manual page's whole summary where the record's 41 bytes cut
// it), the Names of the topics above it, its manual section, and the words of
// the document it opens. The document's text itself is not kept: the index
// holds its words only, and the line that matched is read from the document
// again when it is shown.
//
// An entry is known by its key: the Names from the root down to it, which
// stay the same while records move as entries are added before them. Results
// are keys; the browser reads the entry itself when it draws it.
//
// Refresh walks the catalogue as the find box walks it (each database once,
// never into a database on the way down) and changes the index in one
// transaction, so an interrupted refresh leaves the old index whole. A
// document is read again only when its modification time or size changed.
// The index of one user's entries is mode 0600 in their cache, named by the
// identity of the catalogue's directory; a machine-wide index holds only the
// text of documents that every user may read.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/dos.h"

struct sqlite3;

namespace TextIndex {

// The index that a catalogue keeps beside its lor.ini (the machine's
// documents catalogue, rebuilt and replaced with it).
inline constexpr std::string_view kCatalogueIndexName = "index.sqlite";

// The separator of the Names in a key.
inline constexpr char kKeySeparator = '\x1F';

// The levels below the root a walk goes into (the browser's deepest level).
inline constexpr int kMaxDepth = 9;

struct RefreshOptions {
  // Only documents every user may read give text (a machine-wide index).
  bool publicOnly = false;
  // Reads every document again, whatever its time and size.
  bool full = false;
};

struct RefreshStats {
  std::uint64_t entries = 0;     // entries in the index after the refresh
  std::uint64_t read = 0;        // documents read (new or changed)
  std::uint64_t unreadable = 0;  // documents that could not be read or are not text
  std::uint64_t removed = 0;     // entries gone from the catalogue
  std::uint64_t textBytes = 0;   // bytes of text the index now holds words of
};

// How a result matched, best first.
enum class Tier : std::uint8_t {
  kExactName,   // the Name is the typed text
  kNamePrefix,  // the Name starts with it
  kWords,       // every word starts a word of the Name, description, path or section
  kText,        // every word starts a word there or in the document's text
  kInsideWord,  // every word is inside the Name, description or path
};

struct Hit {
  std::string key;  // DOS Names from the root, kKeySeparator between them
  Tier tier = Tier::kWords;
  double order = 0;       // its place in its tier, the lower the better
  std::string section;    // a manual page's section, or ""
  std::string file;       // the host path of its document, or ""
  std::uint64_t seq = 0;  // walk order
};

struct Query {
  std::string text;          // the typed text, in the host's character set
  std::string under;         // only entries below this key ("" for all)
  std::size_t limit = 1000;  // at most this many results
};

// The words of a typed text: split at blanks and at what is no letter, digit
// or "_", ASCII letters in lower case.
std::vector<std::string> Words(std::string_view text);

// The rank of a manual section in man-db's order (1, 8, 3, 2, 5, 4, 9, 6, 7),
// a section's variants (3posix) just after it, anything else last.
int SectionRank(std::string_view section);

class Index {
 public:
  ~Index();
  Index(const Index&) = delete;
  Index& operator=(const Index&) = delete;

  // Opens the index file, for writing (made, mode 0600 unless publicOnly,
  // when missing) or for reading only; nothing, with the reason, when it
  // cannot be opened or is no index.
  static std::unique_ptr<Index> Open(const std::string& path, bool forWriting, std::string& error,
                                     bool publicFile = false);

  // Walks the catalogue whose root database is the DOS path rootDatabase of
  // host, and brings the index in line with it. false, with the reason, when
  // the index could not be changed (it stays as it was).
  bool Refresh(const Dos::Host& host, std::string_view rootDatabase, const RefreshOptions& options,
               RefreshStats& stats, std::string& error);

  std::vector<Hit> Find(const Query& query);

  // true when a database the last refresh walked has changed since, or one
  // of them is gone, or the index was never refreshed.
  bool OlderThanCatalogue();

  // true when SQLite finds the file damaged (its pages do not hold together).
  bool Damaged();

  std::uint64_t EntryCount();

  // The topics the walk did not go into because they lead into the machine's
  // documents (drive M:): their keys and the DOS paths of their databases.
  struct Mount {
    std::string key;
    std::string database;
  };
  std::vector<Mount> Mounts();

 private:
  explicit Index(sqlite3* db) : db_(db) {}
  std::vector<Hit> FindIn(const Query& query);
  sqlite3* db_;
};

// The user's cache directory for Lor: ${XDG_CACHE_HOME:-$HOME/.cache}/lor.
std::optional<std::string> CacheDirectory(const Dos::Host& host);
// Makes the directory of an index file and any missing above it, mode 0700;
// false when it is not there after.
bool MakeIndexDirectory(const std::string& indexPath);
// The index of the catalogue in the host directory root: in the user's
// cache, named by the directory's device and inode; nothing without a cache
// or when root cannot be looked at.
std::optional<std::string> UserIndexPath(const Dos::Host& host, const std::string& root);

// The marks beside an index file: a refresh running (a lock held by the
// refreshing process), and an index known to be behind its catalogue.
bool RefreshRunning(const std::string& indexPath);
void MarkStale(const std::string& indexPath);
bool IsMarkedStale(const std::string& indexPath);

// Holds the refresh lock of an index while it lives; Held() is false when
// another process holds it.
class RefreshLock {
 public:
  explicit RefreshLock(const std::string& indexPath);
  ~RefreshLock();
  RefreshLock(const RefreshLock&) = delete;
  RefreshLock& operator=(const RefreshLock&) = delete;
  bool Held() const { return fd_ >= 0; }
  // Why it is not held: "" when another process holds it, else the error.
  const std::string& Failure() const { return failure_; }

 private:
  int fd_ = -1;
  std::string failure_;
};

// Refreshes the index of the catalogue whose root database is the host file
// rootFile, at indexPath: takes the refresh lock (false when another process
// holds it), rebuilds a file that is no index from nothing, and clears the
// stale mark once the refresh is committed.
bool RefreshFile(const std::string& indexPath, const std::string& rootFile,
                 const RefreshOptions& options, RefreshStats& stats, std::string& error);

// Makes an index that no one changes any more ready to be read by others:
// no journal beside it, mode 0444 (publicFile) or 0400.
bool Seal(const std::string& indexPath, bool publicFile, std::string& error);

// Starts `lorcat index --quiet ROOT` from programDir in a process of its
// own, which Lor does not wait for (its streams on /dev/null).
void StartRefresh(const std::string& programDir, const std::string& rootDir);

}  // namespace TextIndex
