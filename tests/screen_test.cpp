// The browser's screen frame on the in-memory console: background, header with
// banner and clock, key bar, the raised dialog with its shadow and title box,
// and the help page over it, in each attribute table. The cells checked are
// the ones the frame's geometry names (the 60 x 16 dialog puts its frame at
// (7, 3), 66 x 20, its shadow at (9, 4) and its list at (10, 5), 60 x 16).
#include "browser/screen.h"

#include <gtest/gtest.h>

#include <string>

#include "core/app.h"
#include "tests/support/attribute_legend.h"
#include "tests/support/rig.h"
#include "tests/support/screen_check.h"

namespace {

using Lor19::Attributes;
using LorTest::CellIs;
using LorTest::CellsAre;
using LorTest::ScreenIs;

// These are the single-byte code page 437 values that screen cells hold, so cell checks use them,
// while the pictures below draw the same corners as Unicode characters.
constexpr char kH = '\xC4', kV = '\xB3', kTL = '\xDA', kTR = '\xBF', kBL = '\xC0', kBR = '\xD9';

// The key bar, and under it its attributes: n the key bar's, k its hot keys'.
const std::string kKeyBarText = " ESC, BACKSPACE : Exit  F1 : Help  /, F3 : Find ";
// There is one letter for each of the 48 characters above, so a change to the text needs the same
// change here. Besides the key names, two letters inside words are hot: index 19 is the x of Exit
// and index 29 the H of Help.
const std::string kKeyBarAttr = "nkkknnkkkkkkkkknnnnknnnnkknnnknnnnnknnkknnnnnnnn";

// One run of a frame test: colour and scheme are what the program is given, want is the attribute
// table it should install from them.
struct Scheme {
  const char* name;
  // Passed to the rig as its adapter type, and also the expected state of bright backgrounds once
  // the screen is set up.
  bool colour;
  Lor19::ColourScheme scheme;
  Attributes want;
};

// The attribute table: each entry in the default, alternative and monochrome
// columns.
struct TableRow {
  // A pointer to member lets one loop fill the table by field, without an assignment written out
  // for each.
  std::uint8_t Attributes::*entry;
  std::uint8_t columns[3];
};
// In each attribute byte the high four bits are the background and the low four the foreground.
// Values from 0x80 up, such as 0x9F for white on bright blue, need bright backgrounds switched on;
// otherwise the top bit means blinking.
constexpr TableRow kTable[] = {
    {&Attributes::list, {0x71, 0x71, 0x07}},
    {&Attributes::frameDark, {0x70, 0x70, 0x07}},
    {&Attributes::frameBright, {0x7F, 0x7F, 0x07}},
    {&Attributes::highlight, {0x0F, 0x0F, 0x70}},
    {&Attributes::panel, {0x9F, 0x1F, 0x70}},
    {&Attributes::panelBright, {0x9F, 0x1F, 0x70}},
    {&Attributes::panelDark, {0x90, 0x10, 0x70}},
    {&Attributes::keyBar, {0xF0, 0x4E, 0x07}},
    {&Attributes::keyBarHot, {0xF4, 0x4A, 0x09}},
    {&Attributes::background, {0x88, 0x00, 0x07}},
    {&Attributes::dimmedKeyBar, {0xF7, 0x47, 0x07}},
    {&Attributes::disabledItem, {0x97, 0x17, 0x07}},
    {&Attributes::keyPress, {0x1F, 0x7E, 0x70}},
};
// The values index TableRow::columns, so their order must stay that of the three numbers in each
// row.
enum Column { kDefaultColumn, kAlternativeColumn, kMonochromeColumn };
// Builds an expected table by copying one column of kTable into the fields its rows name. A field
// without a row gets no value here, so a new attribute needs its row in kTable first.
Attributes ColumnOf(Column column) {
  Attributes a;
  for (const TableRow& row : kTable) a.*row.entry = row.columns[column];
  return a;
}

// The tests below pick schemes by index: 0 is default, 1 alternative, 2 monochrome. Add new rows
// at the end, or those tests will run in another scheme than they expect.
const Scheme kSchemes[] = {
    {"default", true, Lor19::ColourScheme::kDefault, ColumnOf(kDefaultColumn)},
    {"alternative", true, Lor19::ColourScheme::kAlternative, ColumnOf(kAlternativeColumn)},
    {"monochrome", false, Lor19::ColourScheme::kDefault, ColumnOf(kMonochromeColumn)},
    // A monochrome adapter ignores the scheme.
    {"monochrome, -N", false, Lor19::ColourScheme::kAlternative, ColumnOf(kMonochromeColumn)},
};

// The program in a scheme, its clock standing at 1:05:07 pm.
struct SchemeRig : LorTest::Rig {
  // The adapter type goes in through the options, as the base rig is built before this body runs;
  // the clock and the scheme are set afterwards, still ahead of any drawing.
  explicit SchemeRig(const Scheme& s)
      : LorTest::Rig(LorTest::RigOptions().Colour(s.colour).Mouse()) {
    // The pictures contain the clock's text, so the time must not move on by itself while a test
    // waits for keys.
    backend.autoAdvance = 0;
    // Hour 13 also covers the change to twelve-hour form: the header has to read 1:05 pm.
    backend.SetTime(13, 5, 7, 20);
    // Set before SetUpScreen runs, because that call chooses the attribute table from it.
    app.screen.colourScheme = s.scheme;
  }
  // The browser's frame as a browser run builds it.
  void BuildBrowserFrame(std::uint16_t type = 1) {
    // Set-up has to come first: it installs the attributes that the three calls after it draw
    // with.
    Browser::SetUpScreen(app);
    // The size given is the list's. The frame adds three columns on each side and two rows above
    // and below, so 60 x 16 becomes 66 x 20, and (80 - 66) / 2 puts its left edge at column 7.
    Browser::OpenDialog(app, 60, 16, "Topics List");
    Browser::DrawKeyBar(app);
    Browser::ShowTypeLabel(app, type);
  }
  // This is a reference to the console's own frame, not a snapshot. A test that compares before
  // and after has to copy it, as HelpPageOverTheDialog does.
  const Tui::Frame& screen() const { return con.Screen(); }
};

// The count must not be negative: the cast would turn it into a huge size and the string
// constructor would throw.
std::string Blanks(int n) {
  return std::string(static_cast<std::size_t>(n), ' ');
}

// The browser's frame at 1:05 pm with a Lor Page's type label: the header, the
// raised dialog (7, 3) with its sunken title box and the list, the shadow two
// columns right and one row down, the background around them.
const LorTest::Picture kBrowserFrame{
    {
        "                                  Lor 1.9.xx                            1:05 pm ",
        " ESC, BACKSPACE : Exit  F1 : Help  /, F3 : Find            Lor Page (Text file) ",
        "                                                                                ",
        "       ┌────────────────────────────────────────────────────────────────┐       ",
        "       │ ┌─ Topics List ──────────────────────────────────────────────┐ │       ",
        "       │ │                                                            │ │       ",
        "       │ │                                                            │ │       ",
        "       │ │                                                            │ │       ",
        "       │ │                                                            │ │       ",
        "       │ │                                                            │ │       ",
        "       │ │                                                            │ │       ",
        "       │ │                                                            │ │       ",
        "       │ │                                                            │ │       ",
        "       │ │                                                            │ │       ",
        "       │ │                                                            │ │       ",
        "       │ │                                                            │ │       ",
        "       │ │                                                            │ │       ",
        "       │ │                                                            │ │       ",
        "       │ │                                                            │ │       ",
        "       │ │                                                            │ │       ",
        "       │ │                                                            │ │       ",
        "       │ └────────────────────────────────────────────────────────────┘ │       ",
        "       └────────────────────────────────────────────────────────────────┘       ",
        "                                                                                ",
        "                                                                                ",
    },
    {
        "pppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppp",
        "kKKKkkKKKKKKKKKkkkkKkkkkKKkkkKkkkkkKkkKKkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk",
        "gggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggg",
        "gggggggbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbdggggggg",
        "gggggggblddldddddddddddlddddddddddddddddddddddddddddddddddddddddddddddbld..ggggg",
        "gggggggbldllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllbld..ggggg",
        "gggggggbldllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllbld..ggggg",
        "gggggggbldllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllbld..ggggg",
        "gggggggbldllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllbld..ggggg",
        "gggggggbldllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllbld..ggggg",
        "gggggggbldllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllbld..ggggg",
        "gggggggbldllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllbld..ggggg",
        "gggggggbldllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllbld..ggggg",
        "gggggggbldllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllbld..ggggg",
        "gggggggbldllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllbld..ggggg",
        "gggggggbldllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllbld..ggggg",
        "gggggggbldllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllbld..ggggg",
        "gggggggbldllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllbld..ggggg",
        "gggggggbldllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllbld..ggggg",
        "gggggggbldllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllbld..ggggg",
        "gggggggbldllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllbld..ggggg",
        "gggggggbldbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbld..ggggg",
        "gggggggbddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddd..ggggg",
        "ggggggggg..................................................................ggggg",
        "gggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggg",
    }};

// The help page over the browser's dialog: the prompt on the page's first row,
// four sunken boxes of key texts, the shadow kept, the key bar dimmed.
const LorTest::Picture kHelpPage{
    {
        "                                  Lor 1.9.xx                            1:05 pm ",
        " ESC, BACKSPACE : Exit  F1 : Help  /, F3 : Find            Lor Page (Text file) ",
        "                                                                                ",
        "                           Press Any Key To Continue                            ",
        "       ┌────────────────────────────────────────────────────────────────┐       ",
        "       │    Up & Down Arrows         Move Bar Up & Down                 │       ",
        "       │    Page Up & Page Down      Move Bar Up & Down A Page          │       ",
        "       │    Ctrl Page Up/Down        Move Bar To Start/End              │       ",
        "       │    Enter                    Read Selected Page   / or F3  Find │       ",
        "       └────────────────────────────────────────────────────────────────┘       ",
        "       ┌────────────────────────────────────────────────────────────────┐       ",
        "       │    Insert                   Add A Manual Page                  │       ",
        "       │    Delete                   Remove Selected Page               │       ",
        "       │    Alt A                    Alter Details Of Selected Page     │       ",
        "       │    Alt E                    Edit Selected Page                 │       ",
        "       └────────────────────────────────────────────────────────────────┘       ",
        "       ┌────────────────────────────────────────────────────────────────┐       ",
        "       │    F1 or Alt H              Display This Help Page             │       ",
        "       └────────────────────────────────────────────────────────────────┘       ",
        "       ┌────────────────────────────────────────────────────────────────┐       ",
        "       │    ESCAPE or BACKSPACE      Back To Topics/Exit At Topics      │       ",
        "       │    Alt X                    Exit Lor                           │       ",
        "       └────────────────────────────────────────────────────────────────┘       ",
        "                                                                                ",
        "                                                                                ",
    },
    {
        "pppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppp",
        "mmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmm",
        "gggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggg",
        "gggggggkkkkkkkkkkkkkkkkkkkkkkkkkkKKKKKKKkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkggggggg",
        "gggggggDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDB..ggggg",
        "gggggggDppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppB..ggggg",
        "gggggggDppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppB..ggggg",
        "gggggggDppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppB..ggggg",
        "gggggggDppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppB..ggggg",
        "gggggggDBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB..ggggg",
        "gggggggDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDB..ggggg",
        "gggggggDppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppB..ggggg",
        "gggggggDppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppB..ggggg",
        "gggggggDppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppB..ggggg",
        "gggggggDppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppB..ggggg",
        "gggggggDBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB..ggggg",
        "gggggggDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDB..ggggg",
        "gggggggDppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppB..ggggg",
        "gggggggDBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB..ggggg",
        "gggggggDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDB..ggggg",
        "gggggggDppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppB..ggggg",
        "gggggggDppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppB..ggggg",
        "gggggggDBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB..ggggg",
        "ggggggggg..................................................................ggggg",
        "gggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggg",
    }};

// The table the screen set-up installs is its scheme's column, and the frame
// is the same picture in each, every letter in that table's attribute.
TEST(ScreenFrame, BrowserFrameInEveryTable) {
  // A new rig for each scheme keeps windows, clock and attributes of one run out of the next.
  for (const Scheme& sc : kSchemes) {
    SCOPED_TRACE(sc.name);
    SchemeRig rig(sc);
    rig.BuildBrowserFrame();
    const Attributes& a = rig.app.screen.attr;
    // The installed table is compared with the expected one first. The picture check below looks
    // its letters up in the installed table, so alone it would accept wrong colours used
    // consistently.
    EXPECT_EQ(LorTest::AttributeLegend(a), LorTest::AttributeLegend(sc.want));

    EXPECT_TRUE(ScreenIs(rig.screen(), kBrowserFrame, LorTest::AttributeLegend(a)));
    // The colour tables use backgrounds such as 0x9 and 0xF, which show as bright colours instead
    // of blinking only in this mode.
    EXPECT_EQ(rig.con.BrightBackgrounds(), sc.colour);
    // Rows run from 0 to kScreenRows - 1, so this row lies just below the visible screen.
    EXPECT_EQ(rig.con.CursorRow(), Tui::kScreenRows);  // the hardware cursor is hidden
  }
}

// ShowHelpPage returns only after a key, when the page is already gone. The page itself is
// therefore checked in the frame the backend last presented, and the console's screen is used for
// what is left afterwards.
TEST(ScreenFrame, HelpPageOverTheDialog) {
  for (const Scheme& sc : kSchemes) {
    SCOPED_TRACE(sc.name);
    const Attributes& a = sc.want;
    SchemeRig rig(sc);
    rig.BuildBrowserFrame();
    // Copied by value, since the help page draws on the same console.
    const Tui::Frame before = rig.screen();
    // The key has to be queued before the call, because the page waits for it inside ShowHelpPage
    // and nothing else could supply it.
    rig.backend.PushKey('q');

    Browser::ShowHelpPage(rig.app);

    // What was on screen while the page waited for its key; without a mouse
    // the prompt starts at column 20 of the page.
    EXPECT_TRUE(ScreenIs(rig.backend.presented, kHelpPage, LorTest::AttributeLegend(a)));

    // The key was taken and dropped; the dialog is back as it was, and the
    // key bar is back in its colours once the caller redraws it.
    EXPECT_TRUE(rig.backend.ScriptDone());
    for (int row = 0; row < Tui::kScreenRows; ++row) {
      // Row 1 is the key bar, which is still dimmed when the page returns. Putting its colours
      // back is the caller's part, checked after this loop.
      if (row == 1) continue;
      // The text is compared a row at a time first, so a failure prints a readable line before the
      // cell check, which stops the test at the first cell that differs.
      EXPECT_EQ(Tui::RowText(rig.screen(), row), Tui::RowText(before, row)) << "row " << row;
      for (int col = 0; col < Tui::kScreenCols; ++col)
        ASSERT_EQ(rig.screen().cells[row][col], before.cells[row][col]) << col << "," << row;
    }
    // One call restores the whole row: the keys on the left and, from the type shown last, the
    // label on the right.
    Browser::DrawKeyBar(rig.app);
    EXPECT_TRUE(CellsAre(rig.screen(), 0, 1, kKeyBarText, kKeyBarAttr,
                         {{'n', a.keyBar}, {'k', a.keyBarHot}}));
    // The label field is 23 cells wide, columns 56 to 78, and shorter labels are filled with
    // blanks on the left.
    EXPECT_TRUE(CellsAre(rig.screen(), 56, 1, "   Lor Page (Text file)", a.keyBar));
  }
}

// With a mouse the prompt has the click text and starts at column 10; a right
// click does not end the page, a left click does.
TEST(ScreenFrame, HelpPageWithMouse) {
  const Scheme& sc = kSchemes[0];
  const Attributes& a = sc.want;
  {
    // The right click is tested first. Its press and release are followed by a key, and that key
    // must be what ends the page.
    SchemeRig rig(sc);
    // This flag selects the longer prompt that mentions the click.
    rig.app.pointer.present = true;
    // SchemeRig stops the clock; here it is let run while the scripted mouse events and the key
    // are played.
    rig.backend.autoAdvance = 1;
    rig.BuildBrowserFrame();
    // The first number is the button state: 2 is the right button held, 1 in the next block the
    // left, and 0 all released.
    rig.backend.PushMouse(2, 30, 10, 20);
    rig.backend.PushMouse(0, 30, 10, 5);
    rig.backend.PushKey('q', 20);
    Browser::ShowHelpPage(rig.app);
    const Tui::Frame& s = rig.backend.presented;
    // The prompt row spans columns 7 to 72, 66 cells. The prompt has 46 characters, so (66 - 46) /
    // 2 leaves 10 blanks on both sides and the text covers columns 17 to 62.
    EXPECT_TRUE(CellsAre(s, 7, 3, Blanks(10), a.keyBar));
    EXPECT_TRUE(CellsAre(s, 17, 3, "Press Any Key Or Click Left Button To Continue",
                         "nnnnnnkkkkkkknnnnnnnnnnkkkkkkkkkkknnnnnnnnnnnn",
                         {{'n', a.keyBar}, {'k', a.keyBarHot}}));
    EXPECT_TRUE(CellsAre(s, 63, 3, Blanks(10), a.keyBar));
    // Had the right click closed the page, the q would still be waiting in the script.
    EXPECT_TRUE(rig.backend.ScriptDone()) << "the right click ended the help page";
    // On the help page this cell holds the U of "Up & Down Arrows", so a blank in the list's
    // attribute proves that the dialog is back.
    EXPECT_TRUE(CellIs(rig.screen(), 12, 5, ' ', a.list));  // the page is gone
  }
  {
    SchemeRig rig(sc);
    rig.app.pointer.present = true;
    rig.backend.autoAdvance = 1;
    rig.BuildBrowserFrame();
    // The same script with the left button. Now the click should end the page and leave the q
    // unread.
    rig.backend.PushMouse(1, 30, 10, 20);
    rig.backend.PushMouse(0, 30, 10, 5);
    rig.backend.PushKey('q', 20);
    Browser::ShowHelpPage(rig.app);
    EXPECT_TRUE(CellIs(rig.screen(), 12, 5, ' ', a.list));
    // Reading the q here shows that the page did not take it.
    EXPECT_EQ(rig.con.ReadKeyCode(), 'q') << "the left click did not end the help page";
  }
}

TEST(ScreenFrame, WindowsBanner) {
  SchemeRig rig(kSchemes[1]);
  // Set before the frame is built, since the banner is drawn then and would otherwise lack the
  // word Windows.
  rig.app.screen.windir = true;
  rig.BuildBrowserFrame();
  EXPECT_TRUE(CellsAre(rig.screen(), 28, 0, " Lor 1.9.xx (Windows) ", rig.app.screen.attr.panel));
}

// Checks corners and edges instead of whole pictures, for a dialog too large for the screen, a
// one-line dialog, and titles with nothing to show.
TEST(ScreenFrame, DialogSizes) {
  const Attributes& a = kSchemes[0].want;
  {
    SCOPED_TRACE("cut to 70 x 17");
    SchemeRig rig(kSchemes[0]);
    Browser::SetUpScreen(rig.app);
    // A request of 100 x 30 is cut to 70 x 17, whose frame is 76 x 21 from (2, 3). With the shadow
    // two columns right and one row down, 2 + 76 + 2 = 80 columns and 3 + 21 + 1 = 25 rows fill
    // the screen exactly.
    Browser::OpenDialog(rig.app, 100, 30, "Big");
    const Tui::Frame& s = rig.screen();
    // The outer frame is bright at the top and left and dark at the right and bottom, which makes
    // it look raised. The title box inside swaps the two and so looks sunken.
    EXPECT_TRUE(CellIs(s, 2, 3, kTL, a.frameBright));
    EXPECT_TRUE(CellIs(s, 77, 3, kTR, a.frameDark));
    EXPECT_TRUE(CellIs(s, 2, 23, kBL, a.frameBright));
    EXPECT_TRUE(CellIs(s, 77, 23, kBR, a.frameDark));
    EXPECT_TRUE(CellIs(s, 4, 24, ' ', LorTest::kShadow));
    EXPECT_TRUE(CellIs(s, 79, 24, ' ', LorTest::kShadow));
    // The shadow starts two columns right of the frame's left edge, so column 3 below the frame is
    // still background.
    EXPECT_TRUE(CellIs(s, 3, 24, ' ', a.background));
    EXPECT_TRUE(CellIs(s, 4, 4, kTL, a.frameDark));
    EXPECT_TRUE(CellIs(s, 75, 22, kBR, a.frameBright));
    // The first and last of the 17 list rows, 5 to 21, are checked over their full width of 70.
    EXPECT_TRUE(CellsAre(s, 5, 5, Blanks(70), a.list));
    EXPECT_TRUE(CellsAre(s, 5, 21, Blanks(70), a.list));
  }
  {
    SCOPED_TRACE("the search prompt, 40 x 1");
    SchemeRig rig(kSchemes[0]);
    Browser::SetUpScreen(rig.app);
    // One list row gives a frame of 46 x 5. Centred in the 23 rows below the header, its top is 2
    // + (23 - 5) / 2 = 11, and its left edge is (80 - 46) / 2 = 17.
    Browser::OpenDialog(rig.app, 40, 1, "Search For");
    const Tui::Frame& s = rig.screen();
    EXPECT_TRUE(CellIs(s, 17, 11, kTL, a.frameBright));
    EXPECT_TRUE(CellIs(s, 62, 15, kBR, a.frameDark));
    EXPECT_TRUE(CellIs(s, 19, 12, kTL, a.frameDark));
    // The title interrupts the box's top edge one cell after the corner. The blanks around it take
    // the list's attribute and its text the dark frame's.
    EXPECT_TRUE(
        CellsAre(s, 21, 12, " Search For ", "lttttttttttl", {{'l', a.list}, {'t', a.frameDark}}));
    EXPECT_TRUE(CellIs(s, 60, 14, kBR, a.frameBright));
    EXPECT_TRUE(CellsAre(s, 20, 13, Blanks(40), a.list));
    EXPECT_TRUE(CellIs(s, 64, 16, ' ', LorTest::kShadow));
  }
  // A title that is empty or all blanks must leave the top edge unbroken: corner, 60 line cells,
  // corner, without a gap where the padding would go.
  for (std::string title : {"", "   "}) {
    SCOPED_TRACE("title \"" + title + "\"");
    SchemeRig rig(kSchemes[0]);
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
  // The index is the type number, and each label is already padded to the 23 cells of its field.
  const char* labels[] = {"                  Topic", "   Lor Page (Text file)",
                          "           Windows Help", "                Program",
                          "    Compressed Lor Page", "Compressed Windows Help",
                          "     Compressed Program"};
  // The monochrome table is left out because keyBar and dimmedKeyBar are both 0x07 there, so
  // dimming could not be told from normal.
  for (const Scheme& sc : {kSchemes[0], kSchemes[1]}) {
    const Attributes& a = sc.want;
    SchemeRig rig(sc);
    Browser::SetUpScreen(rig.app);
    Browser::OpenDialog(rig.app, 60, 16, "Topics List");
    Browser::DrawKeyBar(rig.app);
    // The key texts end at column 47, and the other 32 cells stay blank until a type has been
    // shown.
    EXPECT_TRUE(CellsAre(rig.screen(), 48, 1, Blanks(32), a.keyBar)) << "no label yet";
    for (std::uint16_t type = 0; type <= 6; ++type) {
      SCOPED_TRACE(std::string(sc.name) + ", type " + std::to_string(type));
      EXPECT_EQ(Browser::TypeLabel(type), labels[type]);
      Browser::ShowTypeLabel(rig.app, type);
      // DrawKeyBar takes the label from this value, so it must follow each ShowTypeLabel call.
      EXPECT_EQ(rig.app.screen.lastShownType, type);
      rig.backend.PushKey('q');
      Browser::ShowHelpPage(rig.app);
      // The page has closed, but the row stays dimmed until the DrawKeyBar call below.
      EXPECT_TRUE(CellsAre(rig.screen(), 56, 1, labels[type], a.dimmedKeyBar));
      Browser::DrawKeyBar(rig.app);
      EXPECT_TRUE(CellsAre(rig.screen(), 0, 1, kKeyBarText, kKeyBarAttr,
                           {{'n', a.keyBar}, {'k', a.keyBarHot}}));
      EXPECT_TRUE(CellsAre(rig.screen(), 56, 1, labels[type], a.keyBar));
    }
    // Type 6 was shown just before. If the bad type only blanked the cells and left lastShownType
    // alone, the next DrawKeyBar would bring the old label back.
    Browser::ShowTypeLabel(rig.app, 9);
    EXPECT_TRUE(CellsAre(rig.screen(), 56, 1, Blanks(23), a.keyBar));
    EXPECT_EQ(rig.app.screen.lastShownType, Lor19::kNoTypeShown);
    Browser::DrawKeyBar(rig.app);
    EXPECT_TRUE(CellsAre(rig.screen(), 56, 1, Blanks(23), a.keyBar));
  }
}

TEST(ScreenFrame, OtherLabelsAreRightAlignedOrCutFromTheLeft) {
  // The field holds 23 characters. "Alpha" gets 18 blanks in front; the last path has 29
  // characters, so its final 20 are kept behind three dots, which leaves the most specific part
  // readable.
  const std::pair<std::string, std::string> cases[] = {
      {"", Blanks(23)},
      {"Alpha", Blanks(18) + "Alpha"},
      {"Manuals\\1 User commands", "Manuals\\1 User commands"},  // 23: fits
      {"Package docs\\libgpm2\\examples", "...ocs\\libgpm2\\examples"},
  };
  for (const auto& [text, shown] : cases) EXPECT_EQ(Browser::FitLabel(text), shown) << text;

  SchemeRig rig(kSchemes[0]);
  rig.BuildBrowserFrame(3);
  // A free text covers the type label for a while without being recorded, so type 3 remains what
  // ShowLastLabel restores.
  Browser::ShowLabel(rig.app, "Alpha");
  EXPECT_TRUE(CellsAre(rig.screen(), 56, 1, Blanks(18) + "Alpha", kSchemes[0].want.keyBar));
  EXPECT_EQ(rig.app.screen.lastShownType, 3) << "the type shown last stays";
  Browser::ShowLastLabel(rig.app);
  EXPECT_TRUE(CellsAre(rig.screen(), 56, 1, "                Program", kSchemes[0].want.keyBar));
}

TEST(ScreenFrame, TakingTheScreenDown) {
  for (const Scheme& sc : {kSchemes[0], kSchemes[2]}) {
    SCOPED_TRACE(sc.name);
    SchemeRig rig(sc);
    rig.BuildBrowserFrame();
    // Of these five windows three belong to the dialog; the two that remain after CloseDialog are
    // the screen's own.
    EXPECT_EQ(rig.con.OpenWindowCount(), 5);
    Browser::CloseDialog(rig.app);
    EXPECT_EQ(rig.con.OpenWindowCount(), 2);
    EXPECT_TRUE(CellIs(rig.screen(), 40, 12, ' ', sc.want.background));  // under the shadow
    // Zeroed handles mark the dialog as closed, so later code cannot mistake a reused window
    // number for the old list or shadow.
    EXPECT_EQ(rig.app.screen.list, 0);
    EXPECT_EQ(rig.app.screen.shadow, 0);
    Browser::CloseScreen(rig.app);
    EXPECT_EQ(rig.con.OpenWindowCount(), 0);
    // The screen goes back to plain blanks in attribute 0x07, whatever table was in use.
    for (int row = 0; row < Tui::kScreenRows; ++row)
      EXPECT_TRUE(CellsAre(rig.screen(), 0, row, Blanks(80), 0x07));
    // The cursor was parked below the screen while the frame was up; now it is back at the top
    // left, ready for ordinary output.
    EXPECT_EQ(rig.con.CursorCol(), 0);
    EXPECT_EQ(rig.con.CursorRow(), 0);
    EXPECT_EQ(rig.con.BrightBackgrounds(), sc.colour);
    // The clock went with its window: a key wait now draws nowhere, even in a
    // window that took the header's slot.
    EXPECT_EQ(rig.app.tk.clock.mode, 0);
    // The new window lies over the old header rows in an attribute of its own, so a clock still
    // being drawn would show up as text in row 0.
    Tui::Window other = rig.con.OpenWindow(0, 0, 80, 2, 0x1E, false);
    rig.app.tk.UpdateClock();
    EXPECT_TRUE(CellsAre(rig.screen(), 0, 0, Blanks(80), 0x1E));
    rig.con.CloseWindow(other);
  }
}

}  // namespace
