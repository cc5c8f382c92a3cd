// The entry list view: its paging, thumb and track arithmetic as tables, and
// its rows, bar, scroll bar and mouse reader on the in-memory console over
// real database files.
#include "browser/list_view.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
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

// The same rules over the rows a larger screen shows: 31 at 40 lines (a
// track of 25 cells, rows 8..32), 51 at 60 lines (45 cells, rows 8..52).
TEST(ListArithmetic, PagingThumbAndTrackFollowTheRowsShown) {
  struct PageCase {
    std::uint32_t rows;
    bool down;
    ListPosition from, to;
  };
  const PageCase pages[] = {
      {31, true, {1, 1}, {32, 32}},       {31, true, {32, 32}, {63, 63}},
      {31, true, {150, 140}, {170, 170}},  // the last page's first row
      {31, true, {170, 170}, {200, 170}},  // then the last entry
      {31, false, {63, 63}, {32, 32}},    {31, false, {40, 20}, {31, 1}},
      {31, false, {31, 1}, {1, 1}},       {51, true, {1, 1}, {52, 52}},
      {51, true, {52, 52}, {103, 103}},   {51, true, {103, 103}, {150, 150}},
      {51, true, {150, 150}, {200, 150}}, {51, false, {150, 150}, {99, 99}},
      {51, false, {60, 30}, {51, 1}},     {16, true, {1, 1}, {17, 17}},
  };
  for (const PageCase& c : pages) {
    const ListPosition got =
        c.down ? Browser::PageDown(c.from, 200, c.rows) : Browser::PageUp(c.from, 200, c.rows);
    EXPECT_EQ(got, c.to) << (c.down ? "PgDn" : "PgUp") << " from " << Show(c.from) << " in "
                         << c.rows << " rows gave " << Show(got);
  }
  EXPECT_EQ(Browser::LastPage(200, 31), (ListPosition{200, 170}));
  EXPECT_EQ(Browser::LastPage(200, 51), (ListPosition{200, 150}));
  EXPECT_EQ(Browser::LastPage(31, 31), (ListPosition{31, 1}));
  EXPECT_EQ(Browser::LastPage(32, 31), (ListPosition{32, 2}));

  struct ThumbCase {
    int cells;
    std::uint32_t current;
    int thumb;
  };
  const ThumbCase thumbs[] = {
      {25, 1, 0},    {25, 200, 24}, {25, 100, 12}, {25, 199, 24}, {25, 9, 1},   {45, 100, 22},
      {45, 199, 44}, {45, 2, 0},    {45, 5, 1},    {10, 100, 5},  {10, 199, 9},
  };
  for (const ThumbCase& c : thumbs) {
    EXPECT_EQ(Browser::ThumbIndex(c.current, 200, c.cells), c.thumb)
        << c.current << " of 200 on " << c.cells << " cells";
  }

  struct TrackCase {
    std::uint32_t rows;
    ListPosition from;
    int row;
    ListPosition to;
  };
  const TrackCase tracks[] = {
      {31, {50, 40}, 8, {1, 1}},    {31, {1, 1}, 32, {200, 170}}, {31, {1, 1}, 9, {16, 16}},
      {31, {1, 1}, 20, {104, 104}}, {31, {1, 1}, 31, {192, 170}}, {51, {1, 1}, 52, {200, 150}},
      {51, {1, 1}, 9, {8, 8}},      {51, {1, 1}, 30, {102, 102}}, {51, {1, 1}, 51, {195, 150}},
      {16, {1, 1}, 12, {99, 99}},   {16, {1, 1}, 17, {200, 185}},
  };
  for (const TrackCase& c : tracks) {
    const ListPosition got = Browser::TrackJump(c.from, 200, c.row, c.rows);
    EXPECT_EQ(got, c.to) << "row " << c.row << " in " << c.rows << " rows gave " << Show(got);
  }
}

// Fitting a window to another height keeps the bar and as many of its rows as
// fit.
TEST(ListArithmetic, RefitKeepsTheBarAndTheRowsThatFit) {
  struct Case {
    ListPosition from;
    std::uint32_t rows;
    ListPosition to;
  };
  const Case cases[] = {
      {{40, 32}, 16, {40, 32}},  // it fits already
      {{60, 32}, 16, {60, 45}},  // the bar on the last row
      {{200, 170}, 16, {200, 185}},
      {{200, 185}, 31, {200, 170}},  // the list's end fills the
                                     // window
      {{50, 40}, 51, {50, 40}},
      {{190, 185}, 51, {190, 150}},
      {{0, 0}, 31, {1, 1}},
      {{201, 190}, 31, {1, 1}},
  };
  for (const Case& c : cases) {
    const ListPosition got = Browser::Refit(c.from, 200, c.rows);
    EXPECT_EQ(got, c.to) << Show(c.from) << " in " << c.rows << " rows gave " << Show(got);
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

// --- on a larger screen

// The list box of a screen of cols x rows lines, 200 entries in it: the keys
// and the mouse work over its rows, the scroll bar's column and track.
struct LargeListCase {
  int cols, rows;
};

class LargeListTest : public ::testing::TestWithParam<LargeListCase> {
 protected:
  LargeListTest()
      : f(LorTest::RigOptions().Mouse().Size(GetParam().cols, GetParam().rows)),
        shown(static_cast<std::uint32_t>(GetParam().rows - 9)),
        right(GetParam().cols - 11),
        bar(GetParam().cols - 10) {
    f.Database("lor.ini", LorTest::NumberedEntries(200));
    f.LoadSettings();
    f.SetUpBrowserScreen();
  }
  void Keys(std::initializer_list<int> keys) {
    f.backend.PushKeys(keys);
    ASSERT_FALSE(f.RunLoop());
  }
  void Click(int col, int row, int buttons = 1) {
    f.backend.PushMouse(0, col, row);
    f.backend.PushMouse(buttons, col, row);
    f.backend.PushMouse(0, col, row);
    ASSERT_FALSE(f.RunLoop());
  }
  // The window shows first.. on its rows, the bar on current, and the thumb
  // where ThumbIndex puts it on the longer track.
  void ExpectShown(std::uint32_t current, std::uint32_t first, const std::string& step) {
    ASSERT_EQ(f.Current(), current) << step;
    ASSERT_EQ(f.First(), first) << step;
    for (std::uint32_t r = 0; r < shown; ++r) {
      const int row = kListTop + static_cast<int>(r);
      EXPECT_EQ(f.Text(row, 11, 14),
                LorTest::NumberedName(first + r) + (first + r < 100 ? " " : ""))
          << step << ", row " << r;
      // The bar lights the Name and the Description; the File beside it
      // keeps the list's colours.
      EXPECT_TRUE(f.AllAttr(row, 10, 69, first + r == current ? f.attr.highlight : f.attr.list))
          << step << ", row " << r;
      EXPECT_TRUE(f.AllAttr(row, 70, right, f.attr.list)) << step << ", row " << r;
    }
    const int cells = static_cast<int>(shown) - 6;
    const int thumb = 8 + Browser::ThumbIndex(current, 200, cells);
    EXPECT_EQ(f.Char(bar, 7), 0x18) << step;
    EXPECT_EQ(f.Char(bar, 8 + cells), 0x19) << step;
    for (int r = 8; r < 8 + cells; ++r) {
      EXPECT_EQ(f.Char(bar, r), r == thumb ? 0xDB : 0xB1) << step << ", track row " << r;
    }
  }

  Rig f;
  std::uint32_t shown;
  int right, bar;
};

TEST_P(LargeListTest, KeysAndMouseWorkOverTheRowsShown) {
  const std::uint32_t n = shown;
  const std::uint32_t lastFirst = 200 - (n - 1);
  Keys({});
  ExpectShown(1, 1, "start");
  Keys({Keys::kPgDn});
  ExpectShown(n + 1, n + 1, "PgDn");
  Keys({Keys::kPgDn, Keys::kPgUp});
  ExpectShown(n + 1, n + 1, "PgDn, PgUp");
  Keys({Keys::kEnd});
  ExpectShown(200, lastFirst, "End");
  Keys({Keys::kHome, 'P'});
  ExpectShown(16, 1, "row letter P");
  // Row letters stop at P; the rows below it are reached by the mouse.
  Keys({'Q' + 1});
  ExpectShown(16, 1, "R is no row letter");
  Keys({Keys::kHome});
  Click(40, kListTop + static_cast<int>(n) - 1);
  ExpectShown(n, 1, "a click on the last row");
  Click(bar, 8 + static_cast<int>(n) - 7);
  ExpectShown(200, lastFirst, "the track's last cell");
  Click(bar, 8);
  ExpectShown(1, 1, "the track's first cell");
  Click(bar, 9);
  const ListPosition jumped = Browser::TrackJump({1, 1}, 200, 9, n);
  ExpectShown(jumped.current, jumped.first, "the track's second cell");
  Click(bar, 7 + static_cast<int>(n) - 5);  // the down arrow
  ExpectShown(jumped.current + 1, jumped.first, "the down arrow");
  f.backend.PushWheel(2, 40, 12);
  ASSERT_FALSE(f.RunLoop());
  ExpectShown(jumped.current + 7, jumped.first, "the wheel");
}

INSTANTIATE_TEST_SUITE_P(Sizes, LargeListTest,
                         ::testing::Values(LargeListCase{80, 25}, LargeListCase{120, 40},
                                           LargeListCase{200, 60}),
                         [](const auto& param) {
                           return std::to_string(param.param.cols) + "x" +
                                  std::to_string(param.param.rows);
                         });

}  // namespace

namespace {

// A resize builds the screen again at the new size: the bar stays on its
// entry, and as many of the rows shown before as fit stay on screen.
TEST(ListResize, TheBarAndTheRowsThatFitStayAcrossAResize) {
  Rig f(LorTest::RigOptions().Size(120, 40));
  f.Database("lor.ini", LorTest::NumberedEntries(200));
  f.LoadSettings();
  f.SetUpBrowserScreen();
  f.backend.PushKeys({Keys::kPgDn, Keys::kPgDn, Keys::kDown});  // (64, 63)
  ASSERT_FALSE(f.RunLoop());
  ASSERT_EQ(f.Current(), 64u);
  ASSERT_EQ(f.First(), 63u);
  struct Step {
    int cols, rows;
    std::uint32_t first;
  };
  const Step steps[] = {
      {80, 25, 63},   // the bar's row is in the 16 rows that stay
      {200, 60, 63},  // a longer list shows more rows below
      {60, 20, 63},   // a terminal too small keeps the 80 x 25 screen
      {120, 40, 63},
  };
  for (const Step& step : steps) {
    f.backend.size = {step.cols, step.rows};
    ASSERT_FALSE(f.RunLoop());
    const int cols = std::max(step.cols, 80), rows = std::max(step.rows, 25);
    const std::string at = std::to_string(step.cols) + " x " + std::to_string(step.rows);
    ASSERT_EQ(f.con.Cols(), cols) << at;
    ASSERT_EQ(f.con.Rows(), rows) << at;
    EXPECT_EQ(f.Current(), 64u) << at;
    EXPECT_EQ(f.First(), step.first) << at;
    EXPECT_EQ(f.Text(kListTop, 11, 13), LorTest::NumberedName(step.first)) << at;
    EXPECT_TRUE(f.AllAttr(kListTop + 1, 10, 69, f.attr.highlight)) << at;
    EXPECT_TRUE(f.AllAttr(kListTop + 1, 70, cols - 11, f.attr.list)) << at;
    // The frame's corners stand at the new size's margins.
    EXPECT_EQ(f.Char(7, rows - 3), 0xC0) << at;
    EXPECT_EQ(f.Char(cols - 8, rows - 3), 0xD9) << at;
  }
  // A bar below the 16 rows that fit: the window moves down as far as it
  // needs; at the list's end a longer window shows more rows above.
  f.backend.PushKeys({Keys::kHome, 'P'});
  for (int i = 0; i < 10; ++i) f.backend.PushKey(Keys::kDown);  // (26, 1)
  ASSERT_FALSE(f.RunLoop());
  f.backend.size = {80, 25};
  ASSERT_FALSE(f.RunLoop());
  EXPECT_EQ(f.Current(), 26u);
  EXPECT_EQ(f.First(), 11u);
  EXPECT_TRUE(f.AllAttr(kListTop + 15, 10, 69, f.attr.highlight));
  f.backend.PushKeys({Keys::kEnd});  // (200, 185)
  ASSERT_FALSE(f.RunLoop());
  f.backend.size = {120, 40};
  ASSERT_FALSE(f.RunLoop());
  EXPECT_EQ(f.Current(), 200u);
  EXPECT_EQ(f.First(), 170u);
  EXPECT_TRUE(f.AllAttr(kListTop + 30, 10, 69, f.attr.highlight));
  EXPECT_TRUE(f.AllAttr(kListTop + 30, 70, 109, f.attr.list));
}

}  // namespace

namespace {

// The File column of a wide list: each entry's File as the host path it names
// (a topic's database, a page's file, a compressed page's archive) or, for a
// Program, its command line as stored; cut from the left with "..." to fit,
// and drawn again on a row that scrolls in.
TEST(ListFileColumn, EachRowShowsTheHostPathItsFileNames) {
  Rig f(LorTest::RigOptions().Size(120, 40));
  std::filesystem::create_directories(f.dir / "pages");
  f.Database("sub.lor", LorTest::NumberedEntries(2));
  for (const char* name : {"page.txt", "pages/extras.zip"}) std::ofstream(f.dir / name) << "x";
  std::vector<LorLib::Entry> entries = {
      MakeEntry("A Topic", "d", "sub.lor", LorLib::kTopic),
      MakeEntry("B Page", "d", "page.txt", LorLib::kLorPage),
      MakeEntry("C Zipped", "d", "history.txt pages\\extras.zip", LorLib::kCompressedLorPage),
      MakeEntry("D Program", "d", "man -k   printf", LorLib::kProgram),
      // A Description of the record's whole 41 characters.
      MakeEntry("E Missing", std::string(41, 'd'), "nowhere.txt", LorLib::kLorPage),
  };
  for (int i = 0; i < 40; ++i) {
    entries.push_back(MakeEntry("F" + std::to_string(10 + i), "d",
                                "prog " + std::string(50, 'x') + std::to_string(10 + i),
                                LorLib::kProgram));
  }
  f.Database("lor.ini", entries);
  f.LoadSettings();
  f.SetUpBrowserScreen();
  ASSERT_FALSE(f.RunLoop());
  // 120 columns: the list is 100 wide, its File column 38 from column 61.
  constexpr int kFrom = 10 + 61, kTo = 10 + 98;
  auto fitted = [](const std::string& path) {
    const std::string fit = Browser::FitFileColumn(path, 38);
    return fit + std::string(38 - fit.size(), ' ');
  };
  const std::string drive = f.Drive();
  const std::string want[] = {
      fitted(drive + "/sub.lor"),          fitted(drive + "/page.txt"),
      fitted(drive + "/pages/extras.zip"), fitted("man -k   printf"),
      fitted(drive + "/nowhere.txt"),
  };
  for (int r = 0; r < 5; ++r) {
    EXPECT_EQ(f.Text(kListTop + r, kFrom, kTo), want[r]) << "row " << r;
    EXPECT_EQ(f.Char(kFrom - 1, kListTop + r), ' ') << "a blank after the Description";
  }
  EXPECT_EQ(f.Text(kListTop + 5, kFrom, kFrom + 2), "...");
  EXPECT_EQ(f.Text(kListTop + 5, kTo - 1, kTo), "10");
  // A row that scrolls in shows its File as well, in the list's colours
  // beside the bar.
  f.backend.PushKey(Keys::kCtrlPgDn);
  for (int i = 0; i < 31; ++i) f.backend.PushKey(Keys::kUp);
  f.backend.PushKey(Keys::kUp);
  ASSERT_FALSE(f.RunLoop());
  EXPECT_EQ(f.First(), 13u);
  EXPECT_EQ(f.Text(kListTop, kTo - 1, kTo), "17");
  EXPECT_TRUE(f.AllAttr(kListTop, 10, 69, f.attr.highlight));
  EXPECT_TRUE(f.AllAttr(kListTop, 70, 109, f.attr.list));
  // A list of 99 columns or fewer has no File column.
  EXPECT_EQ(Browser::FileColumnWidth(79), 0);
  EXPECT_EQ(Browser::FileColumnWidth(80), 18);
}

}  // namespace
