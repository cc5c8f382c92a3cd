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

// One topic that has been entered.
struct TopicLevel {
  LorLib::Entry topic;       // its Name is the title of the list box
  Text128 databaseFileName;  // the database file that holds the topic's entries
  PasFun::LeU32 current;     // 1-based number of the highlighted entry
  PasFun::LeU32 first;       // 1-based number of the entry on the first row
};
static_assert(sizeof(TopicLevel) == 258, "a topic level is 258 bytes in the history file");
static_assert(offsetof(TopicLevel, databaseFileName) == 122);
static_assert(offsetof(TopicLevel, current) == 250 && offsetof(TopicLevel, first) == 254);

struct TopicPath {
  std::uint16_t depth = 0;  // index of the level on screen, 0..9
  TopicLevel levels[kLevels];
  TopicLevel& Current() { return levels[depth]; }
};

enum class ColourScheme : std::uint16_t { kDefault = 0, kAlternative = 1 };

inline constexpr std::uint16_t kNoTypeShown = 7;

struct ProgramState {
  // Command line.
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
  bool windir = false;

  // Process-wide flags.
  bool changesAllowed = true;
  bool found = false;
  bool mousePresent = false;
  bool pointerHiddenByTyping = false;
  ColourScheme colourScheme = ColourScheme::kDefault;
  std::uint16_t lastShownType = kNoTypeShown;
  // After a resumed hand-off: how the command the caller ran for it ended, when
  // it could not start or failed (told once, by the next browser run or
  // search); else empty.
  Text128 commandOutcome;

  TopicPath path;
};

}  // namespace Lor19
