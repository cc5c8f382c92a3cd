// The screen frame: the attribute table chosen for the console, the background
// and the two-line header with banner, clock and key bar, the raised dialog
// with its shadow, the help page and the entry type label. Everything here
// draws with a Lor19::Display.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/screen_state.h"
#include "tui/console.h"
#include "tui/key_bar.h"

namespace Browser {

// The program and its version, as the banner and lor --version show it.
inline constexpr std::string_view kVersion = "Lor 1.9.xx";

void SetUpScreen(Lor19::Display d);
// A raised dialog of w x h inner cells (at most 70 x 17), centred on the screen.
void OpenDialog(Lor19::Display d, int w, int h, std::string_view title);
// The browser's dialog: its list box fills the screen (ListLayout).
void OpenListDialog(Lor19::Display d, std::string_view title);
// A raised dialog of w x h inner cells whose frame's top-left cell is x, y.
void OpenBox(Lor19::Display d, int w, int h, int x, int y, std::string_view title);
// The top-left cell of an 80 x 25 area centred on the screen, where the
// dialogs of a fixed size stand.
int StageLeft(const Tui::Console& con);
int StageTop(const Tui::Console& con);
void DrawBox(Lor19::Display d, Tui::Window window, int x0, int y0, int width, int height,
             std::uint8_t edge1, std::uint8_t edge2);
void DrawTitleBox(Lor19::Display d, int w, int h, std::string_view title);
// The key bar's row in the header.
inline constexpr int kKeyBarRow = 1;
// The browser's key bar in the header window: Esc, Alt X, F1 and F3 zones.
IOLib::KeyBar BrowserKeyBar(Tui::Window header);
void DrawKeyBar(Lor19::Display d);
void ShowTypeLabel(Lor19::Display d, std::uint16_t type);
// Another text in the type label's place, right-aligned (FitLabel); the last
// shown type stays what it was.
void ShowLabel(Lor19::Display d, std::string_view text);
// The label of the last shown type again, or blanks when none was shown.
void ShowLastLabel(Lor19::Display d);
void ShowHelpPage(Lor19::Display d);
void CloseDialog(Lor19::Display d);
void CloseScreen(Lor19::Display d);

// The 23-character right-aligned key-bar label of a type's row in the table
// of entry types; 23 blanks for a code no row holds, which ShowTypeLabel then
// remembers as "no type shown".
std::string_view TypeLabel(std::uint16_t type);
// A text in the label's 23 cells: right-aligned, or cut from the left with
// "..." in front when longer.
std::string FitLabel(std::string_view text);

}  // namespace Browser
