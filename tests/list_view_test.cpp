// The entry list view: its paging, thumb and track arithmetic as tables, and
// its rows, bar, scroll bar and mouse reader on the in-memory console over
// real database files.
#include "browser/list_view.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "tests/support/database.h"
#include "tests/support/rig.h"
#include "tui/keys.h"

namespace {

using Browser::ListPosition;
using LorTest::MakeEntry;
using LorTest::Rig;

constexpr int kListTop = 5;

std::string Show(ListPosition p) {
  return "(current " + std::to_string(p.current) + ", first " + std::to_string(p.first) + ")";
}

// --- arithmetic

TEST(ListArithmetic, PageUpAndPageDown) {
  struct Case {
    bool down;
    std::uint32_t count;
    ListPosition from, to;
  };
  const Case cases[] = {
      {true, 40, {1, 1}, {17, 17}},
      {true, 40, {17, 17}, {25, 25}},
      {true, 40, {25, 25}, {40, 25}},  // the last page was shown: the last entry
      {true, 40, {30, 20}, {25, 25}},  // not yet shown: its first row
      {true, 16, {1, 1}, {16, 1}},
      {true, 5, {2, 1}, {5, 1}},
      {true, 49, {1, 1}, {17, 17}},
      {true, 49, {17, 17}, {34, 34}},  // 17 + 32 = 49: last page
      {false, 40, {40, 25}, {24, 9}},
      {false, 40, {24, 9}, {16, 1}},
      {false, 40, {16, 1}, {1, 1}},
      {false, 40, {20, 17}, {4, 1}},
      {false, 16, {16, 1}, {1, 1}},
      {false, 40, {5, 2}, {16, 1}},  // first <> 1: last row of page 1
  };
  for (const Case& c : cases) {
    const ListPosition got =
        c.down ? Browser::PageDown(c.from, c.count) : Browser::PageUp(c.from, c.count);
    EXPECT_EQ(got, c.to) << (c.down ? "PgDn" : "PgUp") << " from " << Show(c.from) << " of "
                         << c.count << " gave " << Show(got);
  }
  EXPECT_EQ(Browser::LastPage(16), (ListPosition{16, 1}));
  EXPECT_EQ(Browser::LastPage(17), (ListPosition{17, 2}));
  EXPECT_EQ(Browser::LastPage(65000), (ListPosition{65000, 64985}));
}

TEST(ListArithmetic, ThumbIndex) {
  struct Case {
    std::uint32_t current, count;
    int thumb;
  };
  const Case cases[] = {
      {1, 17, 0},        {9, 17, 5},       {17, 17, 9},   {16, 17, 9},  // 9.41 is cut to 9
      {2, 17, 1},        {1, 100, 0},      {10, 100, 1},  {99, 100, 9}, {50, 100, 5},   {7, 10, 7},
      {64999, 65000, 9}, {6500, 65000, 1}, {2, 65000, 0}, {1, 1000, 0}, {999, 1000, 9},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Browser::ThumbIndex(c.current, c.count), c.thumb) << c.current << " of " << c.count;
  }
}

TEST(ListArithmetic, TrackJumps) {
  struct Case {
    std::uint32_t count;
    ListPosition from;
    int row;
    ListPosition to;
  };
  const Case cases[] = {
      {100, {1, 1}, 12, {49, 49}},
      {100, {1, 1}, 9, {20, 20}},
      {100, {1, 1}, 16, {90, 85}},
      {100, {50, 40}, 8, {1, 1}},
      {100, {50, 40}, 17, {100, 85}},
      {100, {1, 1}, 8, {1, 1}},
      {100, {100, 85}, 17, {100, 85}},
      {100, {1, 1}, 10, {30, 30}},
      {100, {1, 1}, 13, {60, 60}},
      {17, {1, 1}, 12, {7, 2}},
      {17, {1, 1}, 9, {3, 2}},
      {65000, {1, 1}, 16, {58500, 58500}},
      {65000, {1, 1}, 12, {32499, 32499}},
      {65000, {1, 1}, 15, {52000, 52000}},
  };
  for (const Case& c : cases) {
    const ListPosition got = Browser::TrackJump(c.from, c.count, c.row);
    EXPECT_EQ(got, c.to) << "row " << c.row << " from " << Show(c.from) << " of " << c.count
                         << " gave " << Show(got);
  }
}

TEST(ListArithmetic, TheWheelMovesThreeEntriesANotchWithinTheList) {
  struct Case {
    std::uint32_t current, count;
    int notches;
    std::uint32_t target;
  };
  const Case cases[] = {
      {1, 40, 1, 4},  {4, 40, -1, 1},           {1, 40, 5, 16},  {20, 40, -2, 14},
      {2, 40, -1, 1}, {39, 40, 1, 40},          {40, 40, 3, 40}, {1, 40, -1, 1},  // the ends hold
      {1, 2, 1, 2},   {1, 65000, 32767, 65000},                                   // a fast spin
      {1, 0, 1, 1},                                                               // no list
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Browser::WheelTarget(c.current, c.count, c.notches), c.target)
        << c.notches << " notches from " << c.current << " of " << c.count;
  }
}

TEST(ListArithmetic, KeyBarZones) {
  const std::pair<int, int> cases[] = {{0, 1},  {15, 1}, {16, 0}, {17, 2}, {22, 2},
                                       {23, 3}, {33, 3}, {34, 4}, {47, 4}, {48, 0}};
  for (auto [column, zone] : cases) EXPECT_EQ(Browser::KeyBarZone(column), zone) << column;
}

// --- on screen

class ListViewTest : public ::testing::Test {
 protected:
  explicit ListViewTest(bool mouse = false) : f(Options(mouse)) {}
  static LorTest::RigOptions Options(bool mouse) {
    LorTest::RigOptions o;
    o.mouse = mouse;
    return o;
  }
  void Start(const std::vector<LorLib::Entry>& entries) {
    f.Database("lor.ini", entries);
    f.LoadSettings();
    f.SetUpBrowserScreen();
  }
  void Run(std::initializer_list<int> keys) {
    f.backend.PushKeys(keys);
    ASSERT_FALSE(f.RunLoop());
  }
  // The scroll bar column, screen rows 7..18, as characters and attributes.
  std::string BarChars() {
    std::string s;
    for (int r = 7; r <= 18; ++r) s += static_cast<char>(f.Char(70, r));
    return s;
  }
  Rig f;
};

TEST_F(ListViewTest, RowsShowNameAndDescriptionInTheirColumns) {
  Start({MakeEntry("ABCDEFGHIJKLMNO", std::string(41, 'd')), MakeEntry("Short", "Text")});
  Run({});
  EXPECT_EQ(f.Text(kListTop, 10, 69), " ABCDEFGHIJKLMNO   " + std::string(41, 'd'));
  EXPECT_EQ(f.Text(kListTop + 1, 10, 69),
            " Short" + std::string(13, ' ') + "Text" + std::string(37, ' '));
  EXPECT_TRUE(f.AllAttr(kListTop, 10, 69, f.attr.highlight));
  EXPECT_TRUE(f.AllAttr(kListTop + 1, 10, 69, f.attr.list));
  // Rows past the last entry stay blank.
  EXPECT_EQ(f.Text(kListTop + 2, 10, 69), std::string(60, ' '));
  EXPECT_EQ(f.Text(1, 56, 78), "   Lor Page (Text file)");
}

TEST_F(ListViewTest, ScrollBarThumbAtTheFirstMiddleAndLastOfSeventeen) {
  Start(LorTest::NumberedEntries(17));
  struct Case {
    int key;
    std::uint32_t current;
    int thumbRow;
  };
  const Case cases[] = {{Keys::kCtrlPgUp, 1, 8}, {'I', 9, 13}, {Keys::kCtrlPgDn, 17, 17}};
  for (const Case& c : cases) {
    Run({c.key});
    ASSERT_EQ(f.Current(), c.current);
    for (int r = 7; r <= 18; ++r) {
      const std::uint8_t want = r == 7 ? 0x18 : r == 18 ? 0x19 : r == c.thumbRow ? 0xDB : 0xB1;
      EXPECT_EQ(f.Char(70, r), want) << "current " << c.current << ", row " << r;
      EXPECT_EQ(f.Attr(70, r), r == c.thumbRow ? f.attr.keyBarHot : f.attr.keyBar)
          << "current " << c.current << ", row " << r;
    }
  }
}

TEST_F(ListViewTest, NoScrollBarOnSixteenEntries) {
  Start(LorTest::NumberedEntries(16));
  Run({Keys::kCtrlPgDn});
  EXPECT_EQ(BarChars(), std::string(12, '\xB3'));  // the box edge stays
}

TEST_F(ListViewTest, MovingTheBarRedrawsTwoRowsOnly) {
  Start(LorTest::NumberedEntries(40));
  Run({Keys::kDown, Keys::kDown});
  const Tui::Frame before = f.con.Screen();
  Run({Keys::kDown});
  std::set<int> rows;
  for (int r = 0; r < Tui::kScreenRows; ++r) {
    for (int c = 0; c < Tui::kScreenCols; ++c) {
      if (c == 70) continue;            // the thumb may move
      if (r == 0 && c >= 71) continue;  // the clock runs
      if (!(before.cells[r][c] == f.con.CellAt(c, r))) rows.insert(r);
    }
  }
  EXPECT_EQ(rows, (std::set<int>{kListTop + 2, kListTop + 3}));
  EXPECT_TRUE(f.AllAttr(kListTop + 2, 10, 69, f.attr.list));
  EXPECT_TRUE(f.AllAttr(kListTop + 3, 10, 69, f.attr.highlight));
}

TEST_F(ListViewTest, ScrollingALineShowsTheSameRowsAsAFreshPage) {
  Start(LorTest::NumberedEntries(40));
  Run({'P', Keys::kDown});  // (1, 16), then one line down
  ASSERT_EQ(f.First(), 2u);
  for (int r = 0; r < 16; ++r) {
    const std::string name = LorTest::NumberedName(static_cast<std::uint32_t>(r + 2));
    EXPECT_EQ(f.Text(kListTop + r, 10, 69),
              " " + name + std::string(15, ' ') + "Entry " + name + std::string(51 - 19, ' '))
        << "row " << r;
    EXPECT_TRUE(f.AllAttr(kListTop + r, 10, 69, r == 15 ? f.attr.highlight : f.attr.list))
        << "row " << r;
  }
}

// Home and End are Ctrl+PgUp and Ctrl+PgDn; q and Q go back a level as Esc does.
TEST_F(ListViewTest, HomeEndAndQAreTheKeysOfAnyTerminalList) {
  f.Database("sub.lor", LorTest::NumberedEntries(40));
  Start({MakeEntry("Sub", "", "sub.lor", LorLib::kTopic), MakeEntry("Two", "", "two.txt")});
  Run({Keys::kEnter, Keys::kEnd});
  EXPECT_EQ(f.Current(), 40u);
  EXPECT_EQ(f.First(), 25u);
  EXPECT_TRUE(f.AllAttr(kListTop + 15, 10, 69, f.attr.highlight));
  Run({Keys::kHome});
  EXPECT_EQ(f.Current(), 1u);
  EXPECT_EQ(f.First(), 1u);
  EXPECT_EQ(f.Text(kListTop, 11, 13), "E01");
  Run({'q'});
  EXPECT_EQ(f.Depth(), 0);
  EXPECT_EQ(f.Text(kListTop, 11, 13), "Sub");
  Run({Keys::kEnter, 'Q'});
  EXPECT_EQ(f.Depth(), 0);
  // at the root, q ends the browser like Esc
  f.backend.PushKey('q');
  EXPECT_TRUE(f.RunLoop());
}

TEST_F(ListViewTest, TypeLabelFollowsTheBar) {
  Start({MakeEntry("A", "", "", LorLib::kTopic), MakeEntry("B", "", "", LorLib::kWindowsHelp),
         MakeEntry("C", "", "", 9)});
  Run({Keys::kDown});
  EXPECT_EQ(f.Text(1, 56, 78), "           Windows Help");
  Run({Keys::kUp});
  EXPECT_EQ(f.Text(1, 56, 78), "                  Topic");
  EXPECT_TRUE(f.AllAttr(1, 56, 78, f.attr.keyBar));
}

// --- the mouse

class ListMouseTest : public ListViewTest {
 protected:
  ListMouseTest() : ListViewTest(true) {}
  // The pointer comes to the cell, the button goes down there and comes up.
  void Click(int col, int row, int buttons = 1) {
    f.backend.PushMouse(0, col, row);
    f.backend.PushMouse(buttons, col, row);
    f.backend.PushMouse(0, col, row);
  }
  void RunScript() { ASSERT_FALSE(f.RunLoop()); }
};

TEST_F(ListMouseTest, TrackClicksJumpTheBar) {
  Start(LorTest::NumberedEntries(100));
  struct Case {
    int row;
    std::uint32_t current, first;
  };
  const Case cases[] = {{12, 49, 49}, {9, 20, 20}, {16, 90, 85}, {8, 1, 1}, {17, 100, 85}};
  for (const Case& c : cases) {
    Click(70, c.row);
    RunScript();
    EXPECT_EQ(f.Current(), c.current) << "row " << c.row;
    EXPECT_EQ(f.First(), c.first) << "row " << c.row;
    const int barRow = kListTop + static_cast<int>(c.current - c.first);
    EXPECT_TRUE(f.AllAttr(barRow, 10, 69, f.attr.highlight)) << "row " << c.row;
    EXPECT_EQ(f.Text(kListTop, 11, 13), LorTest::NumberedName(c.first)) << "row " << c.row;
  }
}

// A jump that keeps the bar's entry but moves the first shown record still
// redraws the page, so the screen and the remembered records agree.
TEST_F(ListMouseTest, TrackClickThatOnlyMovesTheWindowRedrawsIt) {
  Start(LorTest::NumberedEntries(100));
  Click(70, 16);  // (90, 85)
  RunScript();
  f.backend.PushKeys(
      {Keys::kUp, Keys::kUp, Keys::kUp, Keys::kUp, Keys::kUp, Keys::kUp, Keys::kUp});  // (83, 83)
  f.backend.PushKeys({'H'});                                                           // (90, 83)
  RunScript();
  ASSERT_EQ(f.Current(), 90u);
  ASSERT_EQ(f.First(), 83u);
  Click(70, 16);  // current stays 90, first becomes 85
  RunScript();
  EXPECT_EQ(f.First(), 85u);
  EXPECT_EQ(f.Text(kListTop, 11, 13), "E85");
  EXPECT_TRUE(f.AllAttr(kListTop + 5, 10, 69, f.attr.highlight));
}

TEST_F(ListMouseTest, ClickMovesTheBarAndASecondClickOpens) {
  Start(LorTest::NumberedEntries(5));
  Click(30, kListTop + 2);
  RunScript();
  EXPECT_EQ(f.Current(), 3u);
  EXPECT_EQ(f.MessageShown(), "");
  Click(69, kListTop + 2);
  RunScript();
  EXPECT_EQ(f.MessageShown(), "File Not Found");  // Enter on entry 3
  EXPECT_EQ(f.Current(), 3u);
}

TEST_F(ListMouseTest, ClickBelowTheLastEntryDoesNothing) {
  Start(LorTest::NumberedEntries(5));
  Click(30, kListTop + 10);
  RunScript();
  EXPECT_EQ(f.Current(), 1u);
  EXPECT_EQ(f.MessageShown(), "");
}

TEST_F(ListMouseTest, HoverLightsTheKeyBarZoneUnderThePointer) {
  Start(LorTest::NumberedEntries(5));
  f.backend.PushMouse(0, 20, 1);
  RunScript();
  EXPECT_TRUE(f.AllAttr(1, 17, 22, f.attr.keyPress));
  EXPECT_FALSE(f.AllAttr(1, 16, 16, f.attr.keyPress));
  EXPECT_FALSE(f.AllAttr(1, 23, 23, f.attr.keyPress));
  f.backend.PushMouse(0, 16, 1);  // the colon between the zones
  RunScript();
  for (int c = 0; c <= 33; ++c) EXPECT_NE(f.Attr(c, 1), f.attr.keyPress) << "column " << c;
  f.backend.PushMouse(0, 5, 1);
  RunScript();
  EXPECT_TRUE(f.AllAttr(1, 0, 15, f.attr.keyPress));
  f.backend.PushMouse(0, 40, 10);  // off the key bar
  RunScript();
  for (int c = 0; c <= 33; ++c) EXPECT_NE(f.Attr(c, 1), f.attr.keyPress) << "column " << c;
}

TEST_F(ListMouseTest, KeyBarClickExits) {
  Start(LorTest::NumberedEntries(5));
  Click(20, 1);
  EXPECT_TRUE(f.RunLoop());
}

TEST_F(ListMouseTest, ArrowsOnSixteenEntries) {
  Start(LorTest::NumberedEntries(16));
  Click(70, 18);  // no scroll bar: the left button does nothing
  RunScript();
  EXPECT_EQ(f.Current(), 1u);
  Click(70, 18, 2);  // the right button pages down all the same
  RunScript();
  EXPECT_EQ(f.Current(), 16u);
  Click(70, 7, 2);
  RunScript();
  EXPECT_EQ(f.Current(), 1u);
}

TEST_F(ListMouseTest, TheWheelMovesTheBarThreeEntriesANotch) {
  Start(LorTest::NumberedEntries(40));
  struct Step {
    int notches;
    std::uint32_t current, first;
  };
  const Step steps[] = {
      {1, 4, 1},   {2, 10, 1}, {3, 19, 4},  // the list scrolls with the bar
      {-1, 16, 4}, {-9, 1, 1}, {20, 40, 25}, {1, 40, 25},
  };
  for (const Step& step : steps) {
    f.backend.PushWheel(step.notches, 40, 12);
    RunScript();
    EXPECT_EQ(f.Current(), step.current) << step.notches << " notches";
    EXPECT_EQ(f.First(), step.first) << step.notches << " notches";
    // the window shows what a fresh page from that first record shows
    for (int r = 0; r < 16; ++r) {
      EXPECT_EQ(f.Text(kListTop + r, 11, 13), LorTest::NumberedName(step.first + r))
          << step.notches << " notches, row " << r;
      EXPECT_TRUE(f.AllAttr(kListTop + r, 10, 69,
                            step.first + r == step.current ? f.attr.highlight : f.attr.list))
          << step.notches << " notches, row " << r;
    }
  }
  EXPECT_EQ(f.MessageShown(), "");
}

// In the help page and the message box the wheel does nothing: neither
// closes, and the bar has not moved when they are gone. (A script that runs
// out leaves the screen as it stands: the page or box is still up.)
TEST(ListWheel, TheWheelDoesNothingInTheHelpPageAndTheMessageBox) {
  struct Case {
    const char* what;
    int key;     // F1: the help page; Enter on an entry without its file: the box
    bool close;  // a key after the wheel closes it
  };
  const Case cases[] = {{"help page", Keys::kF1, false},
                        {"help page", Keys::kF1, true},
                        {"message box", Keys::kEnter, false},
                        {"message box", Keys::kEnter, true}};
  for (const Case& c : cases) {
    LorTest::RigOptions options;
    options.mouse = true;
    Rig f(options);
    f.Database("lor.ini", LorTest::NumberedEntries(40));
    f.LoadSettings();
    f.SetUpBrowserScreen();
    f.backend.PushKey(c.key);
    f.backend.PushWheel(2, 40, 24);
    f.backend.PushWheel(-1, 40, 24);
    if (c.close) f.backend.PushKey(' ');
    ASSERT_FALSE(f.RunLoop());
    const bool helpUp = f.Text(3).find("Press Any Key") != std::string::npos;
    EXPECT_EQ(helpUp, c.key == Keys::kF1 && !c.close) << c.what;
    if (c.key == Keys::kEnter) {
      EXPECT_EQ(f.MessageShown(), c.close ? "" : "File Not Found") << c.what;
    }
    EXPECT_EQ(f.Current(), 1u) << c.what;
    if (c.close) {
      // back in the list, the wheel moves the bar again
      f.backend.PushWheel(1, 40, 24);
      ASSERT_FALSE(f.RunLoop());
      EXPECT_EQ(f.Current(), 4u) << c.what;
    }
  }
}

// A right click on an entry's row moves the bar there before the menu opens,
// so the menu offers what that entry allows and acts on it; below the last
// entry the bar stays. The screen is read while the menu is up.
TEST(ListRightClick, ARightClickOnARowMovesTheBarThereFirst) {
  struct Case {
    int clickedRow;  // list row 0..15
    std::uint32_t current;
    bool editPage;  // "Edit Page" enabled: the entry there is a text page
  };
  const Case cases[] = {{2, 3, false}, {1, 2, true}, {0, 1, true}, {6, 1, true}};
  for (const Case& c : cases) {
    LorTest::RigOptions options;
    options.mouse = true;
    Rig f(options);
    f.Database("lor.ini",
               {MakeEntry("Alpha", "", "a.txt"), MakeEntry("Beta", "", "b.txt"),
                MakeEntry("Topic", "", "t.lor", LorLib::kTopic), MakeEntry("Zeta", "", "z.txt")});
    f.LoadSettings();
    f.SetUpBrowserScreen();
    const int row = kListTop + c.clickedRow;
    f.backend.PushMouse(0, 60, row);
    f.backend.PushMouse(2, 60, row);
    f.backend.PushMouse(0, 60, row);  // released; the menu is up
    ASSERT_FALSE(f.RunLoop());
    EXPECT_EQ(f.Current(), c.current) << "row " << c.clickedRow;
    for (std::uint32_t n = 1; n <= 4; ++n) {
      EXPECT_TRUE(f.AllAttr(kListTop + static_cast<int>(n) - 1, 10, 50,
                            n == c.current ? f.attr.highlight : f.attr.list))
          << "row " << c.clickedRow << ", entry " << n;
    }
    // The menu's last item is "Edit Page", three rows below the click.
    EXPECT_EQ(f.Text(row + 3, 54, 62), "Edit Page") << "row " << c.clickedRow;
    EXPECT_EQ(f.Attr(54, row + 3) == f.app.screen.attr.panel, c.editPage) << "row " << c.clickedRow;
  }
}

// The menu a right click opens on the list offers changes by the list's own
// count: on an empty list only "Add Item"; below the last entry of a list
// that has one, Amend and Delete act on the entry under the bar.
TEST(ListRightClick, TheMenuFollowsTheCountOfTheListShown) {
  struct Case {
    const char* what;
    std::vector<LorLib::Entry> entries;
    bool changesOffered;  // "Amend Item" and "Delete Item" enabled
  };
  const Case cases[] = {
      {"an empty list", {}, false},
      {"one entry, clicked below it", {MakeEntry("Topic", "", "t.lor", LorLib::kTopic)}, true},
  };
  for (const Case& c : cases) {
    Rig f(LorTest::RigOptions().Mouse());
    f.Database("lor.ini", c.entries);
    f.LoadSettings();
    f.SetUpBrowserScreen();
    const int row = kListTop + 6;
    f.backend.PushMouse(0, 60, row);
    f.backend.PushMouse(2, 60, row);
    f.backend.PushMouse(0, 60, row);  // released; the menu is up
    ASSERT_FALSE(f.RunLoop());
    EXPECT_EQ(f.Text(row + 1, 54, 63), "Amend Item") << c.what;
    EXPECT_EQ(f.Text(row + 2, 54, 64), "Delete Item") << c.what;
    const std::uint8_t offered = c.changesOffered ? f.attr.panel : f.attr.disabledItem;
    EXPECT_EQ(f.Attr(54, row + 1), offered) << c.what;
    EXPECT_EQ(f.Attr(54, row + 2), offered) << c.what;
    EXPECT_EQ(f.Attr(54, row + 3), f.attr.disabledItem) << c.what << ": no text page to edit";
  }
}

TEST_F(ListMouseTest, DeleteItemFromARightClickDeletesTheClickedEntry) {
  Start(LorTest::NumberedEntries(5));
  f.backend.PushKey(Keys::kDown);  // the bar on E02
  RunScript();
  const int row = kListTop + 3;  // E04
  f.backend.PushMouse(0, 40, row);
  f.backend.PushMouse(2, 40, row);
  f.backend.PushMouse(0, 40, row);
  f.backend.PushMouse(0, 40, row + 2);  // onto "Delete Item"
  f.backend.PushClick(40, row + 2);
  f.backend.PushKey('y');
  RunScript();
  EXPECT_EQ(LorTest::NamesOf(LorTest::ReadDatabase(f.dir / "lor.ini").entries),
            (std::vector<std::string>{"E01", "E02", "E03", "E05"}));
}

TEST_F(ListMouseTest, HoldingTheDownArrowStepsAtTheRepeatPace) {
  Start(LorTest::NumberedEntries(40));
  f.backend.PushMouse(0, 70, 18);
  f.backend.PushMouse(1, 70, 18);
  f.backend.PushMouse(0, 70, 18, 60);  // released 60 hundredths later
  RunScript();
  // More than 5 hundredths pass between two steps.
  EXPECT_GE(f.Current(), 2u);
  EXPECT_LE(f.Current(), 1u + 60 / 6);
  // Held long enough, it stops at the last entry.
  f.backend.PushMouse(1, 70, 18);
  f.backend.PushMouse(0, 70, 18, 2000);
  RunScript();
  EXPECT_EQ(f.Current(), 40u);
  EXPECT_EQ(f.First(), 25u);
}

// The reader hands out each gesture as a value and moves nothing itself: the
// bar, the window and the scroll bar stand as they were after every reading,
// in the browser's reader and in the find box's, which reads q as a letter of
// its text and a right click on a row as a click there.
TEST_F(ListMouseTest, TheReaderHandsOutEachGestureAndMovesNothing) {
  using Kind = Browser::ListInput::Kind;
  enum class Gesture { kClick, kRightClick, kWheel, kKey };
  struct Case {
    const char* what;
    bool findBox;
    Gesture gesture;
    int column, row, value;  // a key or notches
    Kind kind;
    int key, listRow, notches;
  };
  const Case cases[] = {
      {"a row", false, Gesture::kClick, 30, kListTop + 3, 0, Kind::kRowClick, 0, 3, 0},
      {"the bar's row", false, Gesture::kClick, 30, kListTop, 0, Kind::kKey, Keys::kEnter, 0, 0},
      {"a right click", false, Gesture::kRightClick, 30, kListTop + 2, 0, Kind::kRowMenu, 0, 2, 0},
      {"the wheel", false, Gesture::kWheel, 40, 12, 2, Kind::kWheel, 0, 0, 2},
      {"the track", false, Gesture::kClick, 70, 12, 0, Kind::kTrack, 0, 0, 0},
      {"the down arrow", false, Gesture::kClick, 70, 18, 0, Kind::kKey, Keys::kDown, 0, 0},
      {"the Exit zone", false, Gesture::kClick, 20, 1, 0, Kind::kKey, Keys::kAltX, 0, 0},
      {"q typed", false, Gesture::kKey, 0, 0, 'q', Kind::kKey, Keys::kEsc, 0, 0},
      {"q in the find box", true, Gesture::kKey, 0, 0, 'q', Kind::kKey, 'q', 0, 0},
      {"a right click in the find box", true, Gesture::kRightClick, 30, kListTop + 2, 0,
       Kind::kRowClick, 0, 2, 0},
  };
  Start(LorTest::NumberedEntries(40));
  Browser::BrowserSession session;
  f.app.db.Open(session.file, f.app.st.path.Current().databaseFileName.View(),
                LorLib::OpenMode::kRead);
  Browser::LevelRows rows(f.app, session);
  Browser::DrawRows(f.app, rows);
  Browser::MoveHighlight(f.app, rows, 0);
  auto listArea = [&] {
    std::string cells;
    for (int r = kListTop; r < kListTop + 16; ++r) {
      for (int c = 10; c <= 70; ++c) {
        cells += static_cast<char>(f.Char(c, r));
        cells += static_cast<char>(f.Attr(c, r));
      }
    }
    return cells;
  };
  const std::string before = listArea();
  for (const Case& c : cases) {
    switch (c.gesture) {
      case Gesture::kClick:
        Click(c.column, c.row);
        break;
      case Gesture::kRightClick:
        Click(c.column, c.row, 2);
        break;
      case Gesture::kWheel:
        f.backend.PushWheel(c.value, c.column, c.row);
        break;
      case Gesture::kKey:
        f.backend.PushKey(c.value);
        break;
    }
    Browser::ListReader reader(c.findBox);
    const Browser::ListInput input = reader.Read(f.app, rows);
    reader.Acted(f.app);
    EXPECT_EQ(input.kind, c.kind) << c.what;
    EXPECT_EQ(input.key, c.key) << c.what;
    if (c.kind == Kind::kRowClick || c.kind == Kind::kRowMenu) {
      EXPECT_EQ(input.row, c.listRow) << c.what;
    }
    EXPECT_EQ(input.notches, c.notches) << c.what;
    if (c.gesture != Gesture::kKey) {
      EXPECT_EQ(input.cell.column, c.column) << c.what;
      EXPECT_EQ(input.cell.row, c.row) << c.what;
    }
    EXPECT_EQ(f.Current(), 1u) << c.what;
    EXPECT_EQ(f.First(), 1u) << c.what;
    EXPECT_EQ(listArea(), before) << c.what;
    // What a gesture left of the script (a release) goes before the next case.
    while (!f.backend.ScriptDone()) f.con.MouseStatus();
  }
}

}  // namespace
