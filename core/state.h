// The program-wide state of Lor19: the argument line and count, the process
// flags and settings taken from the environment, and the topic path. It is one
// struct so that a test can build a fresh one; the topic path is copied byte
// for byte into the history file and back, so its layout is fixed.
#pragma once

#include <cstddef>
#include <cstdint>

#include "db/lorlib.h"
#include "db/pasfun.h"

namespace Lor19 {

using Text128 = PasFun::Str<128>;

inline constexpr int kMaxDepth = 9;  // levels 0..9
inline constexpr int kLevels = 10;

// The highlighted record and the record on the first row of a list.
struct ListPosition {
  std::uint32_t current = 1;
  std::uint32_t first = 1;
  friend bool operator==(const ListPosition&, const ListPosition&) = default;
};

// One topic that has been entered. The member functions add nothing to the
// record's bytes.
struct TopicLevel {
  LorLib::Entry topic;       // its Name is the title of the list box
  Text128 databaseFileName;  // the database file that holds the topic's entries
  PasFun::LeU32 current;     // 1-based number of the highlighted entry
  PasFun::LeU32 first;       // 1-based number of the entry on the first row

  ListPosition Position() const { return {current.Get(), first.Get()}; }
  void SetPosition(ListPosition p) {
    current.Set(p.current);
    first.Set(p.first);
  }
};
static_assert(sizeof(TopicLevel) == 258, "a topic level is 258 bytes in the history file");
static_assert(offsetof(TopicLevel, databaseFileName) == 122);
static_assert(offsetof(TopicLevel, current) == 250 && offsetof(TopicLevel, first) == 254);

struct TopicPath {
  std::uint16_t depth = 0;  // index of the level on screen, 0..9
  TopicLevel levels[kLevels];
  TopicLevel& Current() { return levels[depth]; }
};

struct ProgramState {
  // Command line: run through Entries::ArgumentCursor, the only writer of
  // these beside the history file's code.
  Text128 argumentLine;  // words not yet processed
  std::uint16_t argumentCount = 0;
  Text128 savedArgumentLine;  // copy written into the history file
  Text128 currentWord;

  // Settings from the environment.
  Text128 rootDatabasePath;
  Text128 viewerTemplate;
  Text128 editorTemplate;
  Text128 temporaryDirectory;
  bool tempSet = false;

  // Process-wide flags.
  bool changesAllowed = true;
  bool found = false;  // written by Entries::CountAsFound and ForgetFound only
  // After a resumed hand-off: how the command the caller ran for it ended, when
  // it could not start or failed (told once, by the next browser run or
  // search); else empty.
  Text128 commandOutcome;

  TopicPath path;
};

}  // namespace Lor19
