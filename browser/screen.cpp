#include "browser/screen.h"

#include <algorithm>
#include <string>

#include "browser/mouse.h"
#include "core/app.h"
#include "db/pasfun.h"

namespace Browser {

namespace {

// The three columns of the attribute table.
constexpr Attributes kAlternative{0x71, 0x70, 0x7F, 0x0F, 0x1F, 0x1F, 0x10,
                                  0x4E, 0x4A, 0x00, 0x47, 0x17, 0x7E};
constexpr Attributes kDefault{0x71, 0x70, 0x7F, 0x0F, 0x9F, 0x9F, 0x90,
                              0xF0, 0xF4, 0x88, 0xF7, 0x97, 0x1F};
constexpr Attributes kMonochrome{0x07, 0x07, 0x07, 0x70, 0x70, 0x70, 0x70,
                                 0x07, 0x09, 0x07, 0x07, 0x07, 0x70};

// Columns 0..33 hold the three zones every screen has; 34..47 the find keys.
constexpr std::string_view kKeyBar = " {ESC}, {BACKSPACE} : E@xit  {F1} : @Help  {/}, {F3} : Find ";
constexpr int kTypeLabelColumn = 79 - 23;

// A damaged database file may hold a type outside 0..6: its label is blank, so
// the label of the entry shown before does not stay on the key bar.
constexpr std::string_view kTypeLabels[] = {
    "                  Topic", "   Lor Page (Text file)", "           Windows Help",
    "                Program", "    Compressed Lor Page", "Compressed Windows Help",
    "     Compressed Program",
};
constexpr std::string_view kNoLabel = "                       ";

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
constexpr HelpBox kHelpBoxes[] = {{1, 6}, {7, 6}, {13, 3}, {16, 4}};

void PutChar(Lor19::App& app, Tui::Window w, int col, int row, char ch, std::uint8_t attr) {
  app.con.GotoXY(w, col, row);
  app.tk.WriteText(w, std::string_view(&ch, 1), attr);
}

}  // namespace

std::string_view TypeLabel(std::uint16_t type) {
  return type < std::size(kTypeLabels) ? kTypeLabels[type] : kNoLabel;
}

void SetUpScreen(Lor19::App& app) {
  ScreenState& s = app.screen;
  if (app.con.IsColour()) {
    s.attr = app.st.colourScheme == Lor19::ColourScheme::kAlternative ? kAlternative : kDefault;
    app.con.SetBrightBackgrounds();
  } else {
    s.attr = kMonochrome;
  }
  s.background = app.con.OpenWindow(0, 0, 80, 25, s.attr.background, false);
  s.header = app.con.OpenWindow(0, 0, 80, 2, s.attr.panel, false);
  const std::string banner = std::string(kVersion) + (app.st.windir ? " (Windows)" : "");
  app.tk.WriteCentred(s.header, banner, s.attr.panel, 0, 80, 0, false);
  app.con.SetAttr(s.header, 1, 0, 79, s.attr.keyBar);
  app.tk.SetClock(IOLib::ClockSettings{
      71, 0, s.attr.panel, static_cast<std::uint16_t>(IOLib::ClockMode::k12Hour), s.header});
  // The clock shows from the first frame on, not only after the first key wait.
  app.tk.UpdateClock();
  app.con.HideCursor();
}

void OpenDialog(Lor19::App& app, int w, int h, std::string_view title) {
  ScreenState& s = app.screen;
  w = std::min(w, 70);
  h = std::min(h, 17);
  const int W = w + 6, H = h + 4;
  const int x = (80 - W) / 2, y = (27 - H) / 2;
  s.shadow = app.con.OpenWindow(x + 2, y + 1, W, H, 0x00, true);
  s.frame = app.con.OpenWindow(x, y, W, H, s.attr.list, false);
  s.list = app.con.OpenWindow(x + 3, y + 2, w, h, s.attr.list, false);
  DrawBox(app, s.frame, 0, 0, W, H, s.attr.frameBright, s.attr.frameDark);
  DrawTitleBox(app, w, h, title);
}

// Top and left edges with their outer corners in edge1, bottom and right edges
// in edge2: bright over dark is raised, dark over bright is sunken.
void DrawBox(Lor19::App& app, Tui::Window window, int x0, int y0, int width, int height,
             std::uint8_t edge1, std::uint8_t edge2) {
  const int r = x0 + width - 1, b = y0 + height - 1;
  for (int col = x0 + 1; col <= r - 1; ++col) {
    PutChar(app, window, col, y0, '\xC4', edge1);
    PutChar(app, window, col, b, '\xC4', edge2);
  }
  for (int row = y0 + 1; row <= b - 1; ++row) {
    PutChar(app, window, x0, row, '\xB3', edge1);
    PutChar(app, window, r, row, '\xB3', edge2);
  }
  PutChar(app, window, x0, y0, '\xDA', edge1);
  PutChar(app, window, r, y0, '\xBF', edge2);
  PutChar(app, window, x0, b, '\xC0', edge1);
  PutChar(app, window, r, b, '\xD9', edge2);
}

void DrawTitleBox(Lor19::App& app, int w, int h, std::string_view title) {
  ScreenState& s = app.screen;
  DrawBox(app, s.frame, 2, 1, w + 2, h + 2, s.attr.frameDark, s.attr.frameBright);
  if (PasFun::CountWords(title) > 0) {
    app.con.GotoXY(s.frame, 4, 1);
    app.tk.WriteText(s.frame, " ", s.attr.list);
    app.tk.WriteText(s.frame, title, s.attr.frameDark);
    app.tk.WriteText(s.frame, " ", s.attr.list);
  }
}

void DrawKeyBar(Lor19::App& app) {
  ScreenState& s = app.screen;
  app.con.GotoXY(s.header, 0, 1);
  app.tk.WriteMarkup(s.header, kKeyBar, s.attr.keyBar, s.attr.keyBarHot);
  if (app.st.lastShownType < std::size(kTypeLabels)) ShowTypeLabel(app, app.st.lastShownType);
}

void ShowTypeLabel(Lor19::App& app, std::uint16_t type) {
  ScreenState& s = app.screen;
  app.con.GotoXY(s.header, kTypeLabelColumn, 1);
  app.tk.WriteText(s.header, TypeLabel(type), s.attr.keyBar);
  app.st.lastShownType = type < std::size(kTypeLabels) ? type : Lor19::kNoTypeShown;
}

std::string FitLabel(std::string_view text) {
  constexpr std::size_t kWidth = kNoLabel.size();
  if (text.size() > kWidth) return "..." + std::string(text.substr(text.size() - (kWidth - 3)));
  return std::string(kWidth - text.size(), ' ') + std::string(text);
}

void ShowLabel(Lor19::App& app, std::string_view text) {
  ScreenState& s = app.screen;
  app.con.GotoXY(s.header, kTypeLabelColumn, 1);
  app.tk.WriteText(s.header, FitLabel(text), s.attr.keyBar);
}

void ShowLastLabel(Lor19::App& app) {
  if (app.st.lastShownType < std::size(kTypeLabels)) {
    ShowTypeLabel(app, app.st.lastShownType);
  } else {
    ShowLabel(app, "");
  }
}

void ShowHelpPage(Lor19::App& app) {
  ScreenState& s = app.screen;
  const bool mouse = app.st.mousePresent;
  if (mouse) WaitForButtonRelease(app);
  app.con.SetAttr(s.header, 1, 0, 79, s.attr.dimmedKeyBar);
  Tui::Window help = app.con.OpenWindow(7, 3, 66, 20, s.attr.panel, true);
  app.con.SetAttr(help, 0, 0, 65, s.attr.keyBar);
  app.con.GotoXY(help, mouse ? 10 : 20, 0);
  app.tk.WriteMarkup(help, "Press {Any Key} ", s.attr.keyBar, s.attr.keyBarHot);
  if (mouse) app.tk.WriteMarkup(help, "Or Click {Left Button} ", s.attr.keyBar, s.attr.keyBarHot);
  app.tk.WriteMarkup(help, "To Continue", s.attr.keyBar, s.attr.keyBarHot);
  for (const HelpBox& box : kHelpBoxes)
    DrawBox(app, help, 0, box.top, 66, box.height, s.attr.panelDark, s.attr.panelBright);
  for (const HelpLine& line : kHelpLines) {
    app.con.GotoXY(help, line.column, line.row);
    app.tk.WriteText(help, line.text, s.attr.panel);
  }

  // Any key or the left button ends the page; the key is dropped.
  bool leftDown = false;
  int key = 0;
  do {
    if (mouse) leftDown = (app.con.MouseStatus().buttons & 1) != 0;
    key = app.tk.PollKey();
  } while (key == 0 && !(mouse && leftDown));
  if (leftDown) WaitForButtonRelease(app);
  app.con.CloseWindow(help);
}

void CloseDialog(Lor19::App& app) {
  ScreenState& s = app.screen;
  app.con.CloseWindow(s.list);
  app.con.CloseWindow(s.frame);
  app.con.CloseWindow(s.shadow);
}

void CloseScreen(Lor19::App& app) {
  ScreenState& s = app.screen;
  // The clock is drawn in the header: it goes off with it, so a key wait
  // before the next set-up never draws into a window slot reused since.
  IOLib::ClockSettings off = app.tk.clock;
  off.mode = static_cast<std::uint16_t>(IOLib::ClockMode::kOff);
  off.window = 0;
  app.tk.SetClock(off);
  app.con.CloseWindow(s.header);
  app.con.CloseWindow(s.background);
  if (app.con.IsColour()) app.con.SetBrightBackgrounds();
  app.con.ClearScreen();
}

}  // namespace Browser
