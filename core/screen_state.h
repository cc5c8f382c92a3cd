// The state of the screen and the pointer: the attribute table of this set-up,
// the program-wide windows and the settings only the screen reads, and what is
// known of the mouse pointer. The drawing routines take a Display of them, so
// that a screen can be drawn without the rest of the program.
#pragma once

#include <cstdint>

#include "tui/console.h"
#include "tui/iolib.h"

namespace Lor19 {

struct Attributes {
  std::uint8_t list = 0x71;
  std::uint8_t frameDark = 0x70;
  std::uint8_t frameBright = 0x7F;
  std::uint8_t highlight = 0x0F;
  std::uint8_t panel = 0x9F;
  std::uint8_t panelBright = 0x9F;
  std::uint8_t panelDark = 0x90;
  std::uint8_t keyBar = 0xF0;
  std::uint8_t keyBarHot = 0xF4;
  std::uint8_t background = 0x88;
  std::uint8_t dimmedKeyBar = 0xF7;
  std::uint8_t disabledItem = 0x97;
  std::uint8_t keyPress = 0x1F;
};

// The three columns of the attribute table: colour in the default scheme and
// in the alternative one (-n), and monochrome.
inline constexpr Attributes kDefaultAttributes{0x71, 0x70, 0x7F, 0x0F, 0x9F, 0x9F, 0x90,
                                               0xF0, 0xF4, 0x88, 0xF7, 0x97, 0x1F};
inline constexpr Attributes kAlternativeAttributes{0x71, 0x70, 0x7F, 0x0F, 0x1F, 0x1F, 0x10,
                                                   0x4E, 0x4A, 0x00, 0x47, 0x17, 0x7E};
inline constexpr Attributes kMonochromeAttributes{0x07, 0x07, 0x07, 0x70, 0x70, 0x70, 0x70,
                                                  0x07, 0x09, 0x07, 0x07, 0x07, 0x70};

enum class ColourScheme : std::uint16_t { kDefault = 0, kAlternative = 1 };

inline constexpr std::uint16_t kNoTypeShown = 7;

// The screen module's state: the attribute table of this set-up, the
// program-wide windows, and the settings only the screen reads.
struct ScreenState {
  Attributes attr;
  Tui::Window background = 0;
  Tui::Window header = 0;
  Tui::Window shadow = 0;
  Tui::Window frame = 0;
  Tui::Window list = 0;

  ColourScheme colourScheme = ColourScheme::kDefault;  // -n chooses the alternative
  bool windir = false;                                 // windir is set: the banner says "(Windows)"
  // The type whose label the key bar shows, or kNoTypeShown; a redrawn key
  // bar shows it again.
  std::uint16_t lastShownType = kNoTypeShown;
};

// Where a cell is on the screen.
struct CellPosition {
  int column = 0;
  int row = 0;
  friend bool operator==(const CellPosition&, const CellPosition&) = default;
};

// What is known of the mouse pointer.
struct PointerState {
  bool present = false;  // a mouse was found at start-up
  // A key hid the pointer; it shows again when the mouse moves or clicks.
  bool hiddenByTyping = false;
  CellPosition last;  // the cell the pointer was last seen on
};

// What the drawing routines draw with.
struct Display {
  Tui::Console& con;
  IOLib::Toolkit& tk;
  ScreenState& screen;
  PointerState& pointer;
};

}  // namespace Lor19
