// The screen frame: the attribute table, the background and the two-line
// header with banner, clock and key bar, the raised dialog with its shadow,
// the help page and the entry type label.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "tui/console.h"

namespace Lor19 {
struct App;
}

namespace Browser {

// The program and its version, as the banner and lor --version show it.
inline constexpr std::string_view kVersion = "Lor 1.9.xx";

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

// The screen module's state: the attribute table of this set-up and the
// program-wide windows.
struct ScreenState {
  Attributes attr;
  Tui::Window background = 0;
  Tui::Window header = 0;
  Tui::Window shadow = 0;
  Tui::Window frame = 0;
  Tui::Window list = 0;
};

void SetUpScreen(Lor19::App& app);
void OpenDialog(Lor19::App& app, int w, int h, std::string_view title);
void DrawBox(Lor19::App& app, Tui::Window window, int x0, int y0, int width, int height,
             std::uint8_t edge1, std::uint8_t edge2);
void DrawTitleBox(Lor19::App& app, int w, int h, std::string_view title);
void DrawKeyBar(Lor19::App& app);
void ShowTypeLabel(Lor19::App& app, std::uint16_t type);
// Another text in the type label's place, right-aligned (FitLabel); the last
// shown type stays what it was.
void ShowLabel(Lor19::App& app, std::string_view text);
// The label of the last shown type again, or blanks when none was shown.
void ShowLastLabel(Lor19::App& app);
void ShowHelpPage(Lor19::App& app);
void CloseDialog(Lor19::App& app);
void CloseScreen(Lor19::App& app);

// The 23-character right-aligned label of a type (0..6); 23 blanks for any
// other value, which ShowTypeLabel then remembers as "no type shown".
std::string_view TypeLabel(std::uint16_t type);
// A text in the label's 23 cells: right-aligned, or cut from the left with
// "..." in front when longer.
std::string FitLabel(std::string_view text);

}  // namespace Browser
