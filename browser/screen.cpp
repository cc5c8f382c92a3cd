/*
 * Opens, draws and closes the windows of the browser's screen. SetUpScreen comes first: it chooses
 * the attribute table the other routines draw with, and opens the background and header that
 * CloseScreen takes away. OpenBox builds a dialog from three windows whose handles ScreenState
 * keeps, one dialog at a time, until CloseDialog closes them. The key bar and the type label share
 * one header row, and lastShownType lets the label be drawn again after the bar or another text
 * took its place.
 */
#include "browser/screen.h"

#include <algorithm>
#include <string>

#include "browser/list_view.h"
#include "browser/mouse.h"
#include "db/entry_types.h"
#include "db/pasfun.h"
#include "tui/keys.h"

namespace Browser {

namespace {

// The key bar every screen of the browser shows: going back, leaving and help,
// then the find keys. The colon after BACKSPACE belongs to no zone.
constexpr std::string_view kKeyBar = " {ESC}, {BACKSPACE} : E@xit  {F1} : @Help  {/}, {F3} : Find ";
// Each zone's text is a stretch of kKeyBar without the braces and the @, so a change to the bar
// needs the same change here.
constexpr IOLib::KeyBar::Zone kKeyBarZones[] = {
    {" ESC, BACKSPACE ", Keys::kEsc},
    {" Exit ", Keys::kAltX},
    {" F1 : Help ", Keys::kF1},
    {" /, F3 : Find ", Keys::kF3},
};
// The type label ends one column short of the screen's right edge, and the
// clock stands nine columns in from it.
int TypeLabelColumn(const Tui::Console& con) {
  // The 23 is the label's width. On 80 columns the label covers columns 56 to 78 and leaves 79
  // free.
  return con.Cols() - 1 - 23;
}
std::uint16_t ClockColumn(const Tui::Console& con) {
  return static_cast<std::uint16_t>(con.Cols() - 9);
}

// Row and column are cells of the help window, not of the screen.
struct HelpLine {
  int row;
  std::string_view text;
  int column = 5;
};
constexpr HelpLine kHelpLines[] = {
    {2, "Up & Down Arrows         Move Bar Up & Down"},
    {3, "Page Up & Page Down      Move Bar Up & Down A Page"},
    {4, "Ctrl Page Up/Down        Move Bar To Start/End"},
    {5, "Enter                    Read Selected Page"},
    // The boxes have no free row; this line has room on its right.
    {5, "/ or F3  Find", 51},
    {8, "Insert                   Add A Manual Page"},
    {9, "Delete                   Remove Selected Page"},
    {10, "Alt A                    Alter Details Of Selected Page"},
    {11, "Alt E                    Edit Selected Page"},
    {14, "F1 or Alt H              Display This Help Page"},
    {17, "ESCAPE or BACKSPACE      Back To Topics/Exit At Topics"},
    {18, "Alt X                    Exit Lor"},
};

struct HelpBox {
  int top, height;
};
// Edges included, the boxes cover rows 1 to 6, 7 to 12, 13 to 15 and 16 to 19, which fills the
// 20-row help window below its prompt. Help text must keep to the rows between the edges, such as
// 2 to 5 in the first box.
constexpr HelpBox kHelpBoxes[] = {{1, 6}, {7, 6}, {13, 3}, {16, 4}};

void PutChar(Lor19::Display d, Tui::Window w, int col, int row, char ch, std::uint8_t attr) {
  d.con.GotoXY(w, col, row);
  d.tk.WriteText(w, std::string_view(&ch, 1), attr);
}

}  // namespace

IOLib::KeyBar BrowserKeyBar(Tui::Window header) {
  return IOLib::KeyBar(kKeyBar, kKeyBarZones, {header, 0, kKeyBarRow});
}

std::string_view TypeLabel(std::uint16_t type) {
  return LorLib::TypeRow(type).keyBarLabel;
}

void SetUpScreen(Lor19::Display d) {
  Lor19::ScreenState& s = d.screen;
  // The table is chosen before the windows are opened, because they are opened with its
  // attributes.
  if (d.con.IsColour()) {
    s.attr = s.colourScheme == Lor19::ColourScheme::kAlternative ? Lor19::kAlternativeAttributes
                                                                 : Lor19::kDefaultAttributes;
    d.con.SetBrightBackgrounds();
  } else {
    s.attr = Lor19::kMonochromeAttributes;
  }
  // The screen takes the terminal's size as it is now.
  d.con.TakeSize();
  // Read after TakeSize, so that the windows, the banner and the clock's column go by the same
  // width.
  const int cols = d.con.Cols();
  s.background = d.con.OpenWindow(0, 0, cols, d.con.Rows(), s.attr.background, false);
  s.header = d.con.OpenWindow(0, 0, cols, 2, s.attr.panel, false);
  const std::string banner = std::string(kVersion) + (s.windir ? " (Windows)" : "");
  d.tk.WriteCentred(s.header, banner, s.attr.panel, 0, cols, 0, false);
  d.con.SetAttr(s.header, kKeyBarRow, 0, cols - 1, s.attr.keyBar);
  // The clock draws into the header, so the header must be open by now. CloseScreen turns the
  // clock off, and each set-up turns it on again.
  d.tk.SetClock(IOLib::ClockSettings{ClockColumn(d.con), 0, s.attr.panel,
                                     static_cast<std::uint16_t>(IOLib::ClockMode::k12Hour),
                                     s.header});
  // The clock shows from the first frame on, not only after the first key wait.
  d.tk.UpdateClock();
  d.con.HideCursor();
}

int StageLeft(const Tui::Console& con) {
  return (con.Cols() - Tui::kScreenCols) / 2;
}

int StageTop(const Tui::Console& con) {
  return (con.Rows() - Tui::kScreenRows) / 2;
}

void OpenDialog(Lor19::Display d, int w, int h, std::string_view title) {
  // At the full 70 x 17 on an 80 x 25 screen the frame covers columns 2 to 77 and rows 3 to 23,
  // and the shadow just reaches the last column and row.
  w = std::min(w, 70);
  h = std::min(h, 17);
  // w + 6 and h + 4 are the frame's outer size. The 2 added to the rows stands for the header, so
  // the dialog is centred below it: 40 x 10 cells on an 80 x 25 screen put the frame at column 17,
  // row 6.
  OpenBox(d, w, h, (d.con.Cols() - (w + 6)) / 2, (d.con.Rows() + 2 - (h + 4)) / 2, title);
}

void OpenListDialog(Lor19::Display d, std::string_view title) {
  const ListLayout l = Layout(d.con);
  // OpenBox sets the list 3 columns and 2 rows inside the frame. Taking these off here puts the
  // list at l.left and l.top.
  OpenBox(d, l.columns, static_cast<int>(l.rows), l.left - 3, l.top - 2, title);
}

void OpenBox(Lor19::Display d, int w, int h, int x, int y, std::string_view title) {
  Lor19::ScreenState& s = d.screen;
  const int W = w + 6, H = h + 4;
  // The order stacks the windows: the frame covers the shadow except for two columns on the right
  // and one row below, and the list lies on the frame.
  s.shadow = d.con.OpenWindow(x + 2, y + 1, W, H, 0x00, true);
  s.frame = d.con.OpenWindow(x, y, W, H, s.attr.list, false);
  s.list = d.con.OpenWindow(x + 3, y + 2, w, h, s.attr.list, false);
  DrawBox(d, s.frame, 0, 0, W, H, s.attr.frameBright, s.attr.frameDark);
  DrawTitleBox(d, w, h, title);
}

// Top and left edges with their outer corners in edge1, bottom and right edges
// in edge2: bright over dark is raised, dark over bright is sunken.
void DrawBox(Lor19::Display d, Tui::Window window, int x0, int y0, int width, int height,
             std::uint8_t edge1, std::uint8_t edge2) {
  const int r = x0 + width - 1, b = y0 + height - 1;
  for (int col = x0 + 1; col <= r - 1; ++col) {
    // These bytes are the line characters of DOS code page 437, as are the corners below.
    PutChar(d, window, col, y0, '\xC4', edge1);
    PutChar(d, window, col, b, '\xC4', edge2);
  }
  for (int row = y0 + 1; row <= b - 1; ++row) {
    PutChar(d, window, x0, row, '\xB3', edge1);
    PutChar(d, window, r, row, '\xB3', edge2);
  }
  // Where the two edges meet, the bottom left corner goes with edge1 and the top right one with
  // edge2.
  PutChar(d, window, x0, y0, '\xDA', edge1);
  PutChar(d, window, r, y0, '\xBF', edge2);
  PutChar(d, window, x0, b, '\xC0', edge1);
  PutChar(d, window, r, b, '\xD9', edge2);
}

void DrawTitleBox(Lor19::Display d, int w, int h, std::string_view title) {
  Lor19::ScreenState& s = d.screen;
  // Dark comes first here, the reverse of the outer box, so this one looks sunken. It runs one
  // cell outside the list on all sides.
  DrawBox(d, s.frame, 2, 1, w + 2, h + 2, s.attr.frameDark, s.attr.frameBright);
  // A title without words leaves the top edge unbroken. Otherwise a blank on either side parts the
  // title from the line.
  if (PasFun::CountWords(title) > 0) {
    d.con.GotoXY(s.frame, 4, 1);
    d.tk.WriteText(s.frame, " ", s.attr.list);
    d.tk.WriteText(s.frame, title, s.attr.frameDark);
    d.tk.WriteText(s.frame, " ", s.attr.list);
  }
}

void DrawKeyBar(Lor19::Display d) {
  Lor19::ScreenState& s = d.screen;
  BrowserKeyBar(s.header).Draw(d.tk, s.attr.keyBar, s.attr.keyBarHot);
  if (LorLib::KnownType(d.screen.lastShownType)) ShowTypeLabel(d, d.screen.lastShownType);
}

void ShowTypeLabel(Lor19::Display d, std::uint16_t type) {
  Lor19::ScreenState& s = d.screen;
  d.con.GotoXY(s.header, TypeLabelColumn(d.con), kKeyBarRow);
  d.tk.WriteText(s.header, TypeLabel(type), s.attr.keyBar);
  // An unknown type's blanks wipe the old label, and kNoTypeShown keeps DrawKeyBar from bringing
  // it back.
  d.screen.lastShownType = LorLib::KnownType(type) ? type : Lor19::kNoTypeShown;
}

std::string FitLabel(std::string_view text) {
  constexpr std::size_t kWidth = LorLib::kUnknownType.keyBarLabel.size();
  // A text of 30 characters keeps its last 20 behind the three dots, 23 in all. One of exactly 23
  // is returned whole, without padding.
  if (text.size() > kWidth) return "..." + std::string(text.substr(text.size() - (kWidth - 3)));
  return std::string(kWidth - text.size(), ' ') + std::string(text);
}

void ShowLabel(Lor19::Display d, std::string_view text) {
  Lor19::ScreenState& s = d.screen;
  d.con.GotoXY(s.header, TypeLabelColumn(d.con), kKeyBarRow);
  d.tk.WriteText(s.header, FitLabel(text), s.attr.keyBar);
}

void ShowLastLabel(Lor19::Display d) {
  if (LorLib::KnownType(d.screen.lastShownType)) {
    ShowTypeLabel(d, d.screen.lastShownType);
  } else {
    // FitLabel pads the empty text to a full width of blanks, which wipes what stood there.
    ShowLabel(d, "");
  }
}

void ShowHelpPage(Lor19::Display d) {
  Lor19::ScreenState& s = d.screen;
  const bool mouse = d.pointer.present;
  // The click that opened the page must end first, or it could close the page at once.
  if (mouse) WaitForButtonRelease(d);
  // The bar is still dimmed on return; DrawKeyBar draws it in its usual attributes.
  d.con.SetAttr(s.header, kKeyBarRow, 0, d.con.Cols() - 1, s.attr.dimmedKeyBar);
  Tui::Window help =
      d.con.OpenWindow(StageLeft(d.con) + 7, StageTop(d.con) + 3, 66, 20, s.attr.panel, true);
  d.con.SetAttr(help, 0, 0, 65, s.attr.keyBar);
  // Centres the prompt in the 66 columns. With a mouse it is 46 characters long and leaves 10 on
  // each side; without one it is 25 long and starts at 20.
  d.con.GotoXY(help, mouse ? 10 : 20, 0);
  d.tk.WriteMarkup(help, "Press {Any Key} ", s.attr.keyBar, s.attr.keyBarHot);
  if (mouse) d.tk.WriteMarkup(help, "Or Click {Left Button} ", s.attr.keyBar, s.attr.keyBarHot);
  d.tk.WriteMarkup(help, "To Continue", s.attr.keyBar, s.attr.keyBarHot);
  for (const HelpBox& box : kHelpBoxes)
    DrawBox(d, help, 0, box.top, 66, box.height, s.attr.panelDark, s.attr.panelBright);
  for (const HelpLine& line : kHelpLines) {
    d.con.GotoXY(help, line.column, line.row);
    d.tk.WriteText(help, line.text, s.attr.panel);
  }

  WaitForKeyOrLeftClick(d);
  d.con.CloseWindow(help);
}

void CloseDialog(Lor19::Display d) {
  Lor19::ScreenState& s = d.screen;
  // Closes from the top down, the reverse of the order in OpenBox.
  d.con.CloseWindow(s.list);
  d.con.CloseWindow(s.frame);
  d.con.CloseWindow(s.shadow);
}

void CloseScreen(Lor19::Display d) {
  Lor19::ScreenState& s = d.screen;
  // The clock is drawn in the header: it goes off with it, so a key wait
  // before the next set-up never draws into a window slot reused since.
  IOLib::ClockSettings off = d.tk.clock;
  off.mode = static_cast<std::uint16_t>(IOLib::ClockMode::kOff);
  off.window = 0;
  d.tk.SetClock(off);
  d.con.CloseWindow(s.header);
  d.con.CloseWindow(s.background);
  if (d.con.IsColour()) d.con.SetBrightBackgrounds();
  d.con.ClearScreen();
}

}  // namespace Browser
