// The browser's screen frame on the in-memory console: background, header with
// banner and clock, key bar, the raised dialog with its shadow and title box,
// and the help page over it, in each attribute table. The cells checked are
// the ones the frame's geometry names (the 60 x 16 dialog puts its frame at
// (7, 3), 66 x 20, its shadow at (9, 4) and its list at (10, 5), 60 x 16).
#include "browser/screen.h"

#include <gtest/gtest.h>

#include <string>

#include "core/app.h"
#include "tests/support/screen_check.h"
#include "tests/support/temp_dir.h"
#include "tui/memory_backend.h"

namespace {

using Lor19::Attributes;
using LorTest::CellIs;
using LorTest::CellsAre;

constexpr char kH = '\xC4', kV = '\xB3', kTL = '\xDA', kTR = '\xBF', kBL = '\xC0', kBR = '\xD9';

const std::string kKeyBarText = " ESC, BACKSPACE : Exit  F1 : Help  /, F3 : Find ";
const std::string kKeyBarHot =
    "n"
    "kkk"
    "nn"
    "kkkkkkkkk"
    "nnnn"
    "k"
    "nnnn"
    "kk"
    "nnn"
    "k"
    "nnnn"
    "n"
    "k"
    "nn"
    "kk"
    "nnnnnnnn";

struct Scheme {
  const char* name;
  bool colour;
  Lor19::ColourScheme scheme;
  Attributes want;
};

// The monochrome column, whatever the scheme.
constexpr Attributes kMonochrome{.list = 0x07,
                                 .frameDark = 0x07,
                                 .frameBright = 0x07,
                                 .highlight = 0x70,
                                 .panel = 0x70,
                                 .panelBright = 0x70,
                                 .panelDark = 0x70,
                                 .keyBar = 0x07,
                                 .keyBarHot = 0x09,
                                 .background = 0x07,
                                 .dimmedKeyBar = 0x07,
                                 .disabledItem = 0x07,
                                 .keyPress = 0x70};

// The attribute table, column by column.
const Scheme kSchemes[] = {
    {"default",
     true,
     Lor19::ColourScheme::kDefault,
     {.list = 0x71,
      .frameDark = 0x70,
      .frameBright = 0x7F,
      .highlight = 0x0F,
      .panel = 0x9F,
      .panelBright = 0x9F,
      .panelDark = 0x90,
      .keyBar = 0xF0,
      .keyBarHot = 0xF4,
      .background = 0x88,
      .dimmedKeyBar = 0xF7,
      .disabledItem = 0x97,
      .keyPress = 0x1F}},
    {"alternative",
     true,
     Lor19::ColourScheme::kAlternative,
     {.list = 0x71,
      .frameDark = 0x70,
      .frameBright = 0x7F,
      .highlight = 0x0F,
      .panel = 0x1F,
      .panelBright = 0x1F,
      .panelDark = 0x10,
      .keyBar = 0x4E,
      .keyBarHot = 0x4A,
      .background = 0x00,
      .dimmedKeyBar = 0x47,
      .disabledItem = 0x17,
      .keyPress = 0x7E}},
    {"monochrome", false, Lor19::ColourScheme::kDefault, kMonochrome},
    // A monochrome adapter ignores the scheme.
    {"monochrome, -N", false, Lor19::ColourScheme::kAlternative, kMonochrome},
};

// One program's console and state over a temporary drive C:.
struct Rig {
  LorTest::TempDir dir;
  Tui::MemoryBackend backend;
  Tui::Console con{backend};
  Dos::Host host{dir.path(), "lor19", {}, {}};
  Lor19::App app{con, host};

  explicit Rig(const Scheme& s) {
    backend.colour = s.colour;
    backend.autoAdvance = 0;
    backend.SetTime(13, 5, 7, 20);
    app.screen.colourScheme = s.scheme;
  }
  // The browser's frame as a browser run builds it.
  void BuildBrowserFrame(std::uint16_t type = 1) {
    Browser::SetUpScreen(app);
    Browser::OpenDialog(app, 60, 16, "Topics List");
    Browser::DrawKeyBar(app);
    Browser::ShowTypeLabel(app, type);
  }
  const Tui::Frame& screen() const { return con.Screen(); }
};

std::string Blanks(int n) {
  return std::string(static_cast<std::size_t>(n), ' ');
}

TEST(ScreenFrame, BrowserFrameInEveryTable) {
  for (const Scheme& sc : kSchemes) {
    SCOPED_TRACE(sc.name);
    const Attributes& a = sc.want;
    Rig rig(sc);
    rig.BuildBrowserFrame();
    const Tui::Frame& s = rig.screen();

    EXPECT_EQ(rig.con.BrightBackgrounds(), sc.colour);
    EXPECT_EQ(rig.con.CursorRow(), Tui::kScreenRows);  // the hardware cursor is hidden

    // Background: the cells around the dialog and its shadow.
    for (auto [col, row] : {std::pair{0, 2},
                            {79, 2},
                            {0, 24},
                            {79, 24},
                            {8, 23},
                            {74, 3},
                            {75, 4},
                            {6, 12},
                            {40, 24}})
      EXPECT_TRUE(CellIs(s, col, row, ' ', a.background)) << col << "," << row;

    // Header row 0: the banner centred, the clock at column 71 in 12-hour form.
    EXPECT_TRUE(CellsAre(s, 0, 0, Blanks(34), a.panel));
    EXPECT_TRUE(CellsAre(s, 34, 0, "Lor 1.9.xx", a.panel));
    EXPECT_TRUE(CellsAre(s, 44, 0, Blanks(27), a.panel));
    EXPECT_TRUE(CellsAre(s, 71, 0, " 1:05 pm", a.panel));
    EXPECT_TRUE(CellIs(s, 79, 0, ' ', a.panel));

    // Header row 1: the key bar, its row colour, the type label at 56..78.
    EXPECT_TRUE(CellsAre(s, 0, 1, kKeyBarText, kKeyBarHot, {{'n', a.keyBar}, {'k', a.keyBarHot}}));
    EXPECT_TRUE(CellsAre(s, 48, 1, Blanks(8), a.keyBar));
    EXPECT_TRUE(CellsAre(s, 56, 1, "   Lor Page (Text file)", a.keyBar));
    EXPECT_TRUE(CellIs(s, 79, 1, ' ', a.keyBar));

    // The raised frame (7, 3) .. (72, 22): bright top and left, dark bottom and right.
    EXPECT_TRUE(CellIs(s, 7, 3, kTL, a.frameBright));
    EXPECT_TRUE(CellIs(s, 8, 3, kH, a.frameBright));
    EXPECT_TRUE(CellIs(s, 71, 3, kH, a.frameBright));
    EXPECT_TRUE(CellIs(s, 72, 3, kTR, a.frameDark));
    EXPECT_TRUE(CellIs(s, 7, 4, kV, a.frameBright));
    EXPECT_TRUE(CellIs(s, 7, 21, kV, a.frameBright));
    EXPECT_TRUE(CellIs(s, 72, 4, kV, a.frameDark));
    EXPECT_TRUE(CellIs(s, 7, 22, kBL, a.frameBright));
    EXPECT_TRUE(CellIs(s, 8, 22, kH, a.frameDark));
    EXPECT_TRUE(CellIs(s, 72, 22, kBR, a.frameDark));
    EXPECT_TRUE(CellsAre(s, 8, 4, " ", a.list));
    EXPECT_TRUE(CellsAre(s, 71, 21, " ", a.list));

    // The sunken title box (9, 4) .. (70, 21): dark top and left, bright bottom
    // and right, the title at frame column 4 between two list blanks.
    EXPECT_TRUE(CellIs(s, 9, 4, kTL, a.frameDark));
    EXPECT_TRUE(CellIs(s, 10, 4, kH, a.frameDark));
    EXPECT_TRUE(CellIs(s, 11, 4, ' ', a.list));
    EXPECT_TRUE(CellsAre(s, 12, 4, "Topics List", a.frameDark));
    EXPECT_TRUE(CellIs(s, 23, 4, ' ', a.list));
    EXPECT_TRUE(CellIs(s, 24, 4, kH, a.frameDark));
    EXPECT_TRUE(CellIs(s, 70, 4, kTR, a.frameBright));
    EXPECT_TRUE(CellIs(s, 9, 5, kV, a.frameDark));
    EXPECT_TRUE(CellIs(s, 70, 20, kV, a.frameBright));
    EXPECT_TRUE(CellIs(s, 9, 21, kBL, a.frameDark));
    EXPECT_TRUE(CellIs(s, 10, 21, kH, a.frameBright));
    EXPECT_TRUE(CellIs(s, 70, 21, kBR, a.frameBright));

    // The list (10, 5), 60 x 16: blank in the list attribute.
    for (int row = 5; row <= 20; ++row) EXPECT_TRUE(CellsAre(s, 10, row, Blanks(60), a.list));

    // The shadow shows right of the frame and below it, two columns in.
    for (auto [col, row] : {std::pair{73, 4}, {74, 4}, {74, 13}, {73, 23}, {9, 23}, {40, 23}})
      EXPECT_TRUE(CellIs(s, col, row, ' ', 0x00)) << col << "," << row;
  }
}

TEST(ScreenFrame, HelpPageOverTheDialog) {
  for (const Scheme& sc : kSchemes) {
    SCOPED_TRACE(sc.name);
    const Attributes& a = sc.want;
    Rig rig(sc);
    rig.BuildBrowserFrame();
    const Tui::Frame before = rig.screen();
    rig.backend.PushKey('q');

    Browser::ShowHelpPage(rig.app);

    // What was on screen while the page waited for its key.
    const Tui::Frame& s = rig.backend.presented;
    EXPECT_TRUE(CellsAre(s, 34, 0, "Lor 1.9.xx", a.panel));
    EXPECT_TRUE(CellsAre(s, 0, 1, kKeyBarText, a.dimmedKeyBar));
    EXPECT_TRUE(CellsAre(s, 56, 1, "   Lor Page (Text file)", a.dimmedKeyBar));

    // Row 0 of the page is the prompt line; without a mouse the prompt starts at column 20.
    EXPECT_TRUE(CellsAre(s, 7, 3, Blanks(20), a.keyBar));
    EXPECT_TRUE(CellsAre(s, 27, 3, "Press Any Key To Continue", "nnnnnnkkkkkkknnnnnnnnnnnn",
                         {{'n', a.keyBar}, {'k', a.keyBarHot}}));
    EXPECT_TRUE(CellsAre(s, 52, 3, Blanks(21), a.keyBar));

    // Four sunken boxes, dark top and left, bright bottom and right.
    for (auto [top, height] : {std::pair{1, 6}, {7, 6}, {13, 3}, {16, 4}}) {
      int y0 = 3 + top, y1 = 3 + top + height - 1;
      SCOPED_TRACE("box at row " + std::to_string(top));
      EXPECT_TRUE(CellIs(s, 7, y0, kTL, a.panelDark));
      EXPECT_TRUE(CellIs(s, 40, y0, kH, a.panelDark));
      EXPECT_TRUE(CellIs(s, 72, y0, kTR, a.panelBright));
      EXPECT_TRUE(CellIs(s, 7, y0 + 1, kV, a.panelDark));
      EXPECT_TRUE(CellIs(s, 72, y0 + 1, kV, a.panelBright));
      EXPECT_TRUE(CellIs(s, 7, y1, kBL, a.panelDark));
      EXPECT_TRUE(CellIs(s, 40, y1, kH, a.panelBright));
      EXPECT_TRUE(CellIs(s, 72, y1, kBR, a.panelBright));
    }
    // The texts at column 5 of the page.
    EXPECT_TRUE(CellsAre(s, 8, 5, Blanks(4), a.panel));
    EXPECT_TRUE(CellsAre(s, 12, 5, "Up & Down Arrows         Move Bar Up & Down", a.panel));
    EXPECT_TRUE(CellsAre(s, 12, 6, "Page Up & Page Down      Move Bar Up & Down A Page", a.panel));
    EXPECT_TRUE(
        CellsAre(s, 12, 8, "Enter                    Read Selected Page   / or F3  Find", a.panel));
    EXPECT_TRUE(CellsAre(s, 12, 11, "Insert                   Add A Manual Page", a.panel));
    EXPECT_TRUE(
        CellsAre(s, 12, 13, "Alt A                    Alter Details Of Selected Page", a.panel));
    EXPECT_TRUE(CellsAre(s, 12, 17, "F1 or Alt H              Display This Help Page", a.panel));
    EXPECT_TRUE(
        CellsAre(s, 12, 20, "ESCAPE or BACKSPACE      Back To Topics/Exit At Topics", a.panel));
    EXPECT_TRUE(CellsAre(s, 12, 21, "Alt X                    Exit Lor", a.panel));
    EXPECT_TRUE(CellsAre(s, 45, 21, Blanks(27), a.panel));
    // The shadow around the page stays.
    EXPECT_TRUE(CellIs(s, 73, 4, ' ', 0x00));

    // The key was taken and dropped; the dialog is back as it was, and the
    // key bar is back in its colours once the caller redraws it.
    EXPECT_TRUE(rig.backend.ScriptDone());
    for (int row = 0; row < Tui::kScreenRows; ++row) {
      if (row == 1) continue;
      EXPECT_EQ(Tui::RowText(rig.screen(), row), Tui::RowText(before, row)) << "row " << row;
      for (int col = 0; col < Tui::kScreenCols; ++col)
        ASSERT_EQ(rig.screen().cells[row][col], before.cells[row][col]) << col << "," << row;
    }
    Browser::DrawKeyBar(rig.app);
    EXPECT_TRUE(CellsAre(rig.screen(), 0, 1, kKeyBarText, kKeyBarHot,
                         {{'n', a.keyBar}, {'k', a.keyBarHot}}));
    EXPECT_TRUE(CellsAre(rig.screen(), 56, 1, "   Lor Page (Text file)", a.keyBar));
  }
}

// With a mouse the prompt has the click text and starts at column 10; a right
// click does not end the page, a left click does.
TEST(ScreenFrame, HelpPageWithMouse) {
  const Scheme& sc = kSchemes[0];
  const Attributes& a = sc.want;
  {
    Rig rig(sc);
    rig.app.pointer.present = true;
    rig.backend.autoAdvance = 1;
    rig.BuildBrowserFrame();
    rig.backend.PushMouse(2, 30, 10, 20);
    rig.backend.PushMouse(0, 30, 10, 5);
    rig.backend.PushKey('q', 20);
    Browser::ShowHelpPage(rig.app);
    const Tui::Frame& s = rig.backend.presented;
    EXPECT_TRUE(CellsAre(s, 7, 3, Blanks(10), a.keyBar));
    EXPECT_TRUE(CellsAre(s, 17, 3, "Press Any Key Or Click Left Button To Continue",
                         "nnnnnnkkkkkkknnnnnnnnnnkkkkkkkkkkknnnnnnnnnnnn",
                         {{'n', a.keyBar}, {'k', a.keyBarHot}}));
    EXPECT_TRUE(CellsAre(s, 63, 3, Blanks(10), a.keyBar));
    EXPECT_TRUE(rig.backend.ScriptDone()) << "the right click ended the help page";
    EXPECT_TRUE(CellIs(rig.screen(), 12, 5, ' ', a.list));  // the page is gone
  }
  {
    Rig rig(sc);
    rig.app.pointer.present = true;
    rig.backend.autoAdvance = 1;
    rig.BuildBrowserFrame();
    rig.backend.PushMouse(1, 30, 10, 20);
    rig.backend.PushMouse(0, 30, 10, 5);
    rig.backend.PushKey('q', 20);
    Browser::ShowHelpPage(rig.app);
    EXPECT_TRUE(CellIs(rig.screen(), 12, 5, ' ', a.list));
    EXPECT_EQ(rig.con.ReadKeyCode(), 'q') << "the left click did not end the help page";
  }
}

TEST(ScreenFrame, WindowsBanner) {
  Rig rig(kSchemes[1]);
  rig.app.screen.windir = true;
  rig.BuildBrowserFrame();
  EXPECT_TRUE(CellsAre(rig.screen(), 28, 0, " Lor 1.9.xx (Windows) ", 0x1F));
}

TEST(ScreenFrame, DialogSizes) {
  const Attributes& a = kSchemes[0].want;
  {
    SCOPED_TRACE("cut to 70 x 17");
    Rig rig(kSchemes[0]);
    Browser::SetUpScreen(rig.app);
    Browser::OpenDialog(rig.app, 100, 30, "Big");
    const Tui::Frame& s = rig.screen();
    EXPECT_TRUE(CellIs(s, 2, 3, kTL, a.frameBright));
    EXPECT_TRUE(CellIs(s, 77, 3, kTR, a.frameDark));
    EXPECT_TRUE(CellIs(s, 2, 23, kBL, a.frameBright));
    EXPECT_TRUE(CellIs(s, 77, 23, kBR, a.frameDark));
    EXPECT_TRUE(CellIs(s, 4, 24, ' ', 0x00));
    EXPECT_TRUE(CellIs(s, 79, 24, ' ', 0x00));
    EXPECT_TRUE(CellIs(s, 3, 24, ' ', a.background));
    EXPECT_TRUE(CellIs(s, 4, 4, kTL, a.frameDark));
    EXPECT_TRUE(CellIs(s, 75, 22, kBR, a.frameBright));
    EXPECT_TRUE(CellsAre(s, 5, 5, Blanks(70), a.list));
    EXPECT_TRUE(CellsAre(s, 5, 21, Blanks(70), a.list));
  }
  {
    SCOPED_TRACE("the search prompt, 40 x 1");
    Rig rig(kSchemes[0]);
    Browser::SetUpScreen(rig.app);
    Browser::OpenDialog(rig.app, 40, 1, "Search For");
    const Tui::Frame& s = rig.screen();
    EXPECT_TRUE(CellIs(s, 17, 11, kTL, a.frameBright));
    EXPECT_TRUE(CellIs(s, 62, 15, kBR, a.frameDark));
    EXPECT_TRUE(CellIs(s, 19, 12, kTL, a.frameDark));
    EXPECT_TRUE(
        CellsAre(s, 21, 12, " Search For ", "lttttttttttl", {{'l', a.list}, {'t', a.frameDark}}));
    EXPECT_TRUE(CellIs(s, 60, 14, kBR, a.frameBright));
    EXPECT_TRUE(CellsAre(s, 20, 13, Blanks(40), a.list));
    EXPECT_TRUE(CellIs(s, 64, 16, ' ', 0x00));
  }
  for (std::string title : {"", "   "}) {
    SCOPED_TRACE("title \"" + title + "\"");
    Rig rig(kSchemes[0]);
    Browser::SetUpScreen(rig.app);
    Browser::OpenDialog(rig.app, 60, 16, title);
    EXPECT_TRUE(CellsAre(rig.screen(), 9, 4, std::string("\xDA") + std::string(60, kH) + "\xBF",
                         "d" + std::string(60, 'd') + "b",
                         {{'d', a.frameDark}, {'b', a.frameBright}}));
  }
}

// After the help page the key bar and every type label come back in the key
// bar colours; a type outside 0..6 blanks the label and counts as none shown.
TEST(ScreenFrame, TypeLabels) {
  const char* labels[] = {"                  Topic", "   Lor Page (Text file)",
                          "           Windows Help", "                Program",
                          "    Compressed Lor Page", "Compressed Windows Help",
                          "     Compressed Program"};
  for (const Scheme& sc : {kSchemes[0], kSchemes[1]}) {
    const Attributes& a = sc.want;
    Rig rig(sc);
    Browser::SetUpScreen(rig.app);
    Browser::OpenDialog(rig.app, 60, 16, "Topics List");
    Browser::DrawKeyBar(rig.app);
    EXPECT_TRUE(CellsAre(rig.screen(), 48, 1, Blanks(32), a.keyBar)) << "no label yet";
    for (std::uint16_t type = 0; type <= 6; ++type) {
      SCOPED_TRACE(std::string(sc.name) + ", type " + std::to_string(type));
      EXPECT_EQ(Browser::TypeLabel(type), labels[type]);
      Browser::ShowTypeLabel(rig.app, type);
      EXPECT_EQ(rig.app.screen.lastShownType, type);
      rig.backend.PushKey('q');
      Browser::ShowHelpPage(rig.app);
      EXPECT_TRUE(CellsAre(rig.screen(), 56, 1, labels[type], a.dimmedKeyBar));
      Browser::DrawKeyBar(rig.app);
      EXPECT_TRUE(CellsAre(rig.screen(), 0, 1, kKeyBarText, kKeyBarHot,
                           {{'n', a.keyBar}, {'k', a.keyBarHot}}));
      EXPECT_TRUE(CellsAre(rig.screen(), 56, 1, labels[type], a.keyBar));
    }
    Browser::ShowTypeLabel(rig.app, 9);
    EXPECT_TRUE(CellsAre(rig.screen(), 56, 1, Blanks(23), a.keyBar));
    EXPECT_EQ(rig.app.screen.lastShownType, Lor19::kNoTypeShown);
    Browser::DrawKeyBar(rig.app);
    EXPECT_TRUE(CellsAre(rig.screen(), 56, 1, Blanks(23), a.keyBar));
  }
}

TEST(ScreenFrame, OtherLabelsAreRightAlignedOrCutFromTheLeft) {
  const std::pair<std::string, std::string> cases[] = {
      {"", Blanks(23)},
      {"Alpha", Blanks(18) + "Alpha"},
      {"Manuals\\1 User commands", "Manuals\\1 User commands"},  // 23: fits
      {"Package docs\\libgpm2\\examples", "...ocs\\libgpm2\\examples"},
  };
  for (const auto& [text, shown] : cases) EXPECT_EQ(Browser::FitLabel(text), shown) << text;

  Rig rig(kSchemes[0]);
  rig.BuildBrowserFrame(3);
  Browser::ShowLabel(rig.app, "Alpha");
  EXPECT_TRUE(CellsAre(rig.screen(), 56, 1, Blanks(18) + "Alpha", kSchemes[0].want.keyBar));
  EXPECT_EQ(rig.app.screen.lastShownType, 3) << "the type shown last stays";
  Browser::ShowLastLabel(rig.app);
  EXPECT_TRUE(CellsAre(rig.screen(), 56, 1, "                Program", kSchemes[0].want.keyBar));
}

TEST(ScreenFrame, TakingTheScreenDown) {
  for (const Scheme& sc : {kSchemes[0], kSchemes[2]}) {
    SCOPED_TRACE(sc.name);
    Rig rig(sc);
    rig.BuildBrowserFrame();
    EXPECT_EQ(rig.con.OpenWindowCount(), 5);
    Browser::CloseDialog(rig.app);
    EXPECT_EQ(rig.con.OpenWindowCount(), 2);
    EXPECT_TRUE(CellIs(rig.screen(), 40, 12, ' ', sc.want.background));  // under the shadow
    EXPECT_EQ(rig.app.screen.list, 0);
    EXPECT_EQ(rig.app.screen.shadow, 0);
    Browser::CloseScreen(rig.app);
    EXPECT_EQ(rig.con.OpenWindowCount(), 0);
    for (int row = 0; row < Tui::kScreenRows; ++row)
      EXPECT_TRUE(CellsAre(rig.screen(), 0, row, Blanks(80), 0x07));
    EXPECT_EQ(rig.con.CursorCol(), 0);
    EXPECT_EQ(rig.con.CursorRow(), 0);
    EXPECT_EQ(rig.con.BrightBackgrounds(), sc.colour);
    // The clock went with its window: a key wait now draws nowhere, even in a
    // window that took the header's slot.
    EXPECT_EQ(rig.app.tk.clock.mode, 0);
    Tui::Window other = rig.con.OpenWindow(0, 0, 80, 2, 0x1E, false);
    rig.app.tk.UpdateClock();
    EXPECT_TRUE(CellsAre(rig.screen(), 0, 0, Blanks(80), 0x1E));
    rig.con.CloseWindow(other);
  }
}

}  // namespace
