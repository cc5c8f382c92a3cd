// The find box's walk: every entry below the level on screen (that level's
// database and every topic reachable from it) whose Name or Description holds
// a text, ignoring ASCII case as the searches do. The results are places in
// the tree, not copies of entries: a small table of the topics the walk went
// into, and per result an index into it and a record number. Rows are read
// from their databases when they are drawn.
//
// The walk runs in slices (Step), so that the box can look at the keyboard
// between them; a new text starts a new walk and the old one is dropped.
// Results come in walk order, every Name match first, then the matches of the
// Description alone. The walk never enters a database it already stands in on
// the way down from the root (a topic cycle; the same host file), and never a
// topic deeper than the browser's deepest level, so every result can be landed
// on. A database reached again by another way (topics that name each other)
// has had its entries examined: the walk goes into it again only when it now
// stands higher, for the topics below it that the deeper visit could not
// enter, so every entry is one result and the walk is bounded by ten visits
// of each database. A database that cannot be opened holds nothing.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/app.h"
#include "db/filesys2.h"
#include "db/lorlib.h"
#include "db/pasfun.h"

namespace Browser {

// At most this many results are kept (the first ones, in their order).
inline constexpr std::uint32_t kMaxFound = 65000;

// A found entry: the topic of the table that holds it, and its record there.
struct FoundPlace {
  std::uint32_t topic = 0;
  std::uint32_t record = 0;
  friend bool operator==(const FoundPlace&, const FoundPlace&) = default;
};

// A topic the walk went into; index 0 is the level the find started from.
struct FoundTopic {
  std::uint32_t parent = 0;  // the topic whose database holds its entry (none for 0)
  std::uint32_t record = 0;  // the record of its entry there
  int depth = 0;             // the level of the topic path it stands for
  LorLib::Entry entry;       // its topic entry, as the walk met it
  Lor19::Text128 database;   // the database of its entries, resolved
};

class Finder {
 public:
  // The find starts from the topic level at the current depth.
  explicit Finder(Lor19::App& app);
  ~Finder();
  Finder(const Finder&) = delete;
  Finder& operator=(const Finder&) = delete;

  // Drops the walk in progress and its results, and starts one for text. A
  // text that holds the last one (ignoring case) after a walk that finished
  // with every match kept narrows those results instead: it reads them again
  // in blocks, and the walk is finished at once.
  void Start(std::string_view text);
  // Walks on for about `records` records; true when the walk is finished.
  bool Step(std::uint32_t records);
  bool Finished() const { return depth_ == 0; }

  // The results kept so far, numbered 1..Count().
  std::uint32_t Count() const {
    return static_cast<std::uint32_t>(names_.size() + descriptions_.size());
  }
  // How many of them are Name matches (results 1..NameCount()).
  std::uint32_t NameCount() const { return static_cast<std::uint32_t>(names_.size()); }
  // true when matches were met past the first kMaxFound.
  bool More() const { return more_; }
  FoundPlace Place(std::uint32_t n) const;
  const FoundTopic& Topic(std::uint32_t index) const { return topics_[index]; }

  // Reads the entry at place from its database as it stands now; false, with
  // the entry emptied, when the record is no longer there.
  bool Read(FoundPlace place, LorLib::Entry& entry);
  // The Names of the topics from the root down to the place's topic, the
  // root's own left out ("Manuals\1 User commands"); the root's Name for a
  // place in the root's database.
  std::string PathOf(FoundPlace place) const;
  // Rebuilds the topic path down to the place's topic, as if the user had
  // walked there: each level's topic entry and database, its current record on
  // the topic entered (on the place in the last level) and its first shown
  // record so that the bar is in view; the depth becomes the topic's.
  void LandOn(FoundPlace place);

  // Records examined by every walk of this finder (the tests see a stale walk
  // dropped by it).
  std::uint64_t examined = 0;

 private:
  struct Frame;
  void Enter(const LorLib::Entry& entry, std::uint32_t record);
  void Leave();
  bool OnTheWay(const FileSys2::FileIdentity& id) const;
  // Notes that the walk goes into the database id at depth: 1 for a first
  // visit, 0 for one that only goes on below its topics, -1 for none (it was
  // walked from this depth or a higher one already).
  int Visit(const FileSys2::FileIdentity& id, int depth);
  void Examine(const LorLib::Entry& entry, FoundPlace place);
  void Narrow(std::string_view text);
  // Reads the entry at place for Narrow, in blocks through the frame of its
  // topic's depth; false when the record is no longer there.
  bool ReadForNarrowing(FoundPlace place, LorLib::Entry& entry);
  // true when a comes before b in walk order.
  bool WalkOrder(FoundPlace a, FoundPlace b) const;
  void Stop();

  Lor19::App& app_;
  int rootDepth_;
  // The databases of the topic path's levels 0..rootDepth_ as host files.
  std::vector<std::optional<FileSys2::FileIdentity>> pathIds_;
  std::string text_;
  PasFun::FoldedText pattern_{""};  // text_, folded once for the walk
  std::vector<FoundTopic> topics_;
  std::vector<FoundPlace> names_;
  std::vector<FoundPlace> descriptions_;
  // The databases walked in this walk, with the highest depth each stood at.
  std::map<FileSys2::FileIdentity, int> visited_;
  bool more_ = false;
  // The walk maps each directory and database path once; what it found
  // serves the narrowing keystrokes after it too (a file gone since is a
  // result gone), until a walk starts afresh. In force only while the
  // finder works.
  std::optional<Dos::PathMemo> memo_;
  struct MemoInForce;
  bool complete_ = false;
  std::vector<char> headBlock_;  // Narrow: a database's count and first block, read at once   //
                                 // the last walk finished with every match it met kept
  std::uint64_t kept_ = 0;       // results ever kept in this walk
  // The walk's way down: frames_[0 .. depth_ - 1], one per open database.
  std::unique_ptr<Frame[]> frames_;
  int depth_ = 0;

  // The databases rows were read from lately, kept open.
  struct OpenTopic;
  std::unique_ptr<OpenTopic[]> open_;
  int nextOpen_ = 0;
};

}  // namespace Browser
