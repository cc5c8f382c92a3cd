// The pointer routines and the right-click action menu on the in-memory
// console with scripted mouse events, over the real screen frame.
#include "browser/mouse.h"

#include <gtest/gtest.h>

#include <vector>

#include <string>

#include "browser/browser_loop.h"
#include "browser/screen.h"
#include "core/app.h"
#include "core/settings.h"
#include "entries/message_box.h"
#include "tests/support/attribute_legend.h"
#include "tests/support/database.h"
#include "tests/support/rig.h"
#include "tests/support/screen_check.h"
#include "tests/support/temp_dir.h"
#include "tui/keys.h"

namespace {

using LorTest::CellsAre;

struct MenuScreen : testing::Test, LorTest::Rig {
  MenuScreen() : LorTest::Rig(LorTest::RigOptions().Mouse().Record()) {}

  void SetUp() override {
    app.pointer.present = con.MouseReset();
    Browser::ShowPointer(app);
    Browser::SetUpScreen(app);
    Browser::OpenDialog(app, 60, 16, "Topics List");
    Browser::DrawKeyBar(app);
    con.Flush();
  }

  // The last frame shown while the menu was up (it holds "Add Item").
  const Tui::Frame* LastMenuFrame() const {
    const Tui::Frame* found = nullptr;
    for (const Tui::Frame& f : backend.frames) {
      if (LorTest::FrameHolds(f, "Add Item")) found = &f;
    }
    return found;
  }
  // Equal cells everywhere but on the key bar row, whose characters only are
  // compared: the browser's key bar redraw leaves the dimming on the blanks
  // behind its text.
  static bool SameBelowKeyBar(const Tui::Frame& a, const Tui::Frame& b) {
    for (int r = 0; r < Tui::kScreenRows; ++r) {
      for (int c = 0; c < Tui::kScreenCols; ++c) {
        if (r == 1 ? a.cells[r][c].ch != b.cells[r][c].ch : !(a.cells[r][c] == b.cells[r][c])) {
          return false;
        }
      }
    }
    return true;
  }
};

constexpr const char* kItemTexts[] = {"Add Item", "Amend Item", "Delete Item", "Edit Page"};

// The four rows of the menu at (column, row), each 14 columns wide with its
// item at column 1. rowAttr[i] is the attribute of item i; a row in `whole`
// has it on all 14 cells (a highlight, or a row the highlight has left),
// any other row only on its text, with the panel attribute around it.
testing::AssertionResult MenuRowsAre(const Tui::Frame& f, int column, int row,
                                     const std::uint8_t (&rowAttr)[4], std::string_view whole,
                                     std::uint8_t panel) {
  for (int i = 0; i < 4; ++i) {
    std::string text = std::string(" ") + kItemTexts[i];
    std::string pattern = whole[static_cast<std::size_t>(i)] == 'w'
                              ? std::string(14, 'a')
                              : "p" + std::string(text.size() - 1, 'a');
    text.resize(14, ' ');
    pattern.resize(14, 'p');
    auto r = CellsAre(f, column - 7, row + i, text, pattern, {{'a', rowAttr[i]}, {'p', panel}});
    if (!r) return r << " (menu row " << i << ")";
  }
  return testing::AssertionSuccess();
}

TEST_F(MenuScreen, EmptyListEnablesOnlyAddAndAnImmediateClickChoosesInsert) {
  const std::uint32_t count = 0;
  backend.PushClick(30, 5);  // left press and release where the right click was
  const int key = Browser::PopUpMenu(app, 30, 5, count, LorLib::kLorPage);

  EXPECT_EQ(key, Keys::kIns);
  EXPECT_TRUE(backend.ScriptDone()) << "the release is waited for";
  const Tui::Frame* menu = LastMenuFrame();
  ASSERT_NE(menu, nullptr);
  EXPECT_TRUE(MenuRowsAre(*menu, 30, 5,
                          {attr.keyBar, attr.disabledItem, attr.disabledItem, attr.disabledItem},
                          "w...", attr.panel))
      << LorTest::ScreenDump(*menu);
  // The browser's key bar is dimmed while the menu is up.
  for (int c = 0; c < 80; ++c)
    EXPECT_EQ(menu->cells[1][c].attr, attr.dimmedKeyBar) << "column " << c;
  // Closing gives back the list view; the pointer is shown again.
  EXPECT_TRUE(CellsAre(con.Screen(), 23, 5, std::string(14, ' '), attr.list));
  EXPECT_TRUE(con.PointerVisible());
}

// Which items are enabled: one on an empty list, four for a text page, else three.
TEST_F(MenuScreen, EnabledItemsFollowTheCountAndTheBufferType) {
  struct Case {
    std::uint32_t count;
    std::uint16_t type;
    int enabled;
  };
  const Case cases[] = {
      {0, LorLib::kLorPage, 1},           {0, LorLib::kTopic, 1},
      {5, LorLib::kLorPage, 4},           {5, LorLib::kTopic, 3},
      {5, LorLib::kWindowsHelp, 3},       {5, LorLib::kCompressedLorPage, 3},
      {1, LorLib::kCompressedProgram, 3},
  };
  for (const Case& c : cases) {
    backend.Forget();
    // Walk down to the last row, then leave below the menu.
    backend.PushMouse(0, 30, 6);
    backend.PushMouse(0, 30, 7);
    backend.PushMouse(0, 30, 8);
    backend.PushMouse(0, 30, 9);
    const int key = Browser::PopUpMenu(app, 30, 5, c.count, c.type);
    EXPECT_EQ(key, Keys::kNone);

    std::uint8_t want[4];
    for (int i = 0; i < 4; ++i) want[i] = i < c.enabled ? attr.panel : attr.disabledItem;
    // The highlight stands on the last row: the key bar attribute when enabled,
    // the dimmed key bar attribute when not.
    want[3] = c.enabled == 4 ? attr.keyBar : attr.dimmedKeyBar;
    const Tui::Frame* menu = LastMenuFrame();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(MenuRowsAre(*menu, 30, 5, want, "wwww", attr.panel))
        << "count " << c.count << ", type " << c.type << "\n"
        << LorTest::ScreenDump(*menu);
  }
}

TEST_F(MenuScreen, LeavingByOneCellClosesWithoutAKey) {
  // Menu at (40, 10): columns 33..46, rows 10..13. Each exit cell is one step
  // outside an edge, reached from the inside cell next to it.
  struct Case {
    int insideCol, insideRow, outsideCol, outsideRow;
  };
  const Case cases[] = {
      {33, 10, 32, 10}, {46, 10, 47, 10}, {40, 10, 40, 9}, {46, 13, 46, 14}, {33, 13, 32, 14},
  };
  const std::uint32_t count = 3;
  con.Flush();
  const Tui::Frame before = con.Screen();
  for (const Case& c : cases) {
    backend.Forget();
    backend.PushMouse(0, c.insideCol, c.insideRow);
    backend.PushMouse(0, c.outsideCol, c.outsideRow);
    const int key = Browser::PopUpMenu(app, 40, 10, count, LorLib::kLorPage);
    EXPECT_EQ(key, Keys::kNone) << "left at " << c.outsideCol << "," << c.outsideRow;
    EXPECT_TRUE(backend.ScriptDone());
    EXPECT_EQ(backend.lastWaitMs, -1) << "the menu waits for the pointer alone";
    ASSERT_NE(LastMenuFrame(), nullptr);
    // The windows gave back what they covered.
    EXPECT_TRUE(SameBelowKeyBar(con.Screen(), before))
        << "left at " << c.outsideCol << "," << c.outsideRow << "\n"
        << LorTest::ScreenDump(con.Screen());
  }
}

// The menu of a Topic at (10, 20), two entries in the list: the first item
// highlighted, Edit Page disabled, the shadow below, the key bar dimmed.
const LorTest::Picture kMenuAtColumnTen{
    {
        "                                  Lor 1.9.xx                           12:00 am ",
        " ESC, BACKSPACE : Exit  F1 : Help  /, F3 : Find                                 ",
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
        "    Add Item                                                          │ │       ",
        "    Amend Item     ───────────────────────────────────────────────────┘ │       ",
        "    Delete Item    ─────────────────────────────────────────────────────┘       ",
        "    Edit Page                                                                   ",
        "                                                                                ",
    },
    {
        "pppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppp",
        "mmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmm",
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
        "gggkkkkkkkkkkkkkklllllllllllllllllllllllllllllllllllllllllllllllllllllbld..ggggg",
        "gggpppppppppppppp..bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbld..ggggg",
        "gggpppppppppppppp..dddddddddddddddddddddddddddddddddddddddddddddddddddddd..ggggg",
        "gggpxxxxxxxxxpppp..........................................................ggggg",
        "ggggg..............ggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggg",
    }};

TEST_F(MenuScreen, MenuAtColumnTenCoversThreeToSixteenAndItsShadowTheRowsBelow) {
  const std::uint32_t count = 2;
  backend.PushMouse(0, 2, 20);  // one cell left of the menu
  EXPECT_EQ(Browser::PopUpMenu(app, 10, 20, count, LorLib::kTopic), Keys::kNone);
  const Tui::Frame* menu = LastMenuFrame();
  ASSERT_NE(menu, nullptr);
  EXPECT_TRUE(LorTest::ScreenIs(*menu, kMenuAtColumnTen, LorTest::AttributeLegend(attr)));
  // Left of the menu the screen is as before; right of it, on its first row,
  // too, and left of its shadow.
  EXPECT_EQ(menu->cells[20][2].attr, con.Screen().cells[20][2].attr);
  EXPECT_EQ(menu->cells[20][17].attr, con.Screen().cells[20][17].attr);
  EXPECT_EQ(menu->cells[24][4].attr, con.Screen().cells[24][4].attr);
}

// Esc is the menu's own: it closes the menu at once, with no key for the
// browser. Other keys typed while the menu is up reach the browser once it
// closes, in their order; Esc among them closes it before any pointer move.
TEST_F(MenuScreen, EscClosesTheMenuAtOnceAndOtherKeysWaitForTheBrowser) {
  struct Case {
    const char* what;
    std::vector<int> keys;   // typed after the pointer's first move inside
    bool leave;              // then the pointer leaves the menu
    std::vector<int> after;  // what the browser reads next
  };
  const Case cases[] = {
      {"esc alone", {Keys::kEsc}, false, {}},
      {"keys before esc wait for the browser",
       {'x', Keys::kDown, Keys::kEsc},
       false,
       {'x', Keys::kDown}},
      {"keys wait while the pointer is inside, then reach the browser",
       {'x', 'y'},
       true,
       {'x', 'y'}},
  };
  const std::uint32_t count = 3;
  con.Flush();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    backend.Forget();
    backend.PushMouse(0, 30, 6);
    for (int k : c.keys) backend.PushKey(k);
    if (c.leave) backend.PushMouse(0, 30, 12);
    EXPECT_EQ(Browser::PopUpMenu(app, 30, 5, count, LorLib::kLorPage), Keys::kNone);
    EXPECT_TRUE(backend.ScriptDone());
    EXPECT_TRUE(CellsAre(con.Screen(), 23, 5, std::string(14, ' '), attr.list))
        << "the menu closed";
    std::vector<int> read;
    while (con.KeyWaiting()) read.push_back(con.ReadKeyCode());
    EXPECT_EQ(read, c.after);
  }
}

TEST_F(MenuScreen, OnlyTheLeftButtonChoosesAndAClickOnADisabledItemStillGivesItsKey) {
  const std::uint32_t count = 4;
  backend.PushMouse(0, 30, 8);
  backend.PushClick(30, 8, 2);  // the right button is not read
  backend.PushClick(30, 8, 1);
  int key = Browser::PopUpMenu(app, 30, 5, count, LorLib::kWindowsHelp);
  EXPECT_EQ(key, Keys::kAltE);
  EXPECT_TRUE(backend.ScriptDone());

  const struct {
    int row;
    int key;
  } items[] = {{5, Keys::kIns}, {6, Keys::kAltA}, {7, Keys::kDel}, {8, Keys::kAltE}};
  for (const auto& item : items) {
    backend.PushMouse(0, 25, item.row);
    backend.PushClick(25, item.row);
    key = Browser::PopUpMenu(app, 30, 5, count, LorLib::kLorPage);
    EXPECT_EQ(key, item.key) << "row " << item.row;
  }
}

TEST_F(MenuScreen, ButtonReleaseWaitsForLeftAndRightAndKeepsTheClockRunning) {
  for (int buttons : {1, 2, 3}) {
    backend.SetTime(10, 0, 58, 0);
    backend.PushMouse(buttons, 5, 5);
    backend.PushMouse(0, 5, 5, 300);  // released three seconds later
    app.tk.UpdateClock();
    const long waits = backend.waitCount;
    Browser::WaitForButtonRelease(app);  // the press comes first
    EXPECT_TRUE(backend.ScriptDone()) << "buttons " << buttons;
    // Each pass sleeps until input or the clock's next change, never spins.
    EXPECT_GT(backend.waitCount, waits) << "buttons " << buttons;
    EXPECT_GT(backend.lastWaitMs, 0) << "buttons " << buttons;
    EXPECT_LE(backend.lastWaitMs, 501) << "buttons " << buttons;
    // The clock went on while the button was held: it shows 10:01.
    const std::string clock = Tui::RowText(con.Screen(), 0).substr(71, 8);
    EXPECT_EQ(clock.substr(0, 2) + clock.substr(3, 5), "1001 am") << "buttons " << buttons;
  }
  // The middle button alone is not waited for.
  backend.PushMouse(4, 5, 5);
  backend.PushMouse(0, 5, 5, 300);
  Browser::WaitForButtonRelease(app);
  EXPECT_FALSE(backend.ScriptDone());
}

TEST_F(MenuScreen, WithoutAMouseNothingIsReadOrShown) {
  app.pointer.present = false;
  backend.PushMouse(1, 5, 5);
  Browser::WaitForButtonRelease(app);
  EXPECT_FALSE(backend.ScriptDone());
  const bool shown = con.PointerVisible();
  Browser::HidePointer(app);
  Browser::ShowPointer(app);
  EXPECT_EQ(con.PointerVisible(), shown);
}

TEST_F(MenuScreen, PointerHiddenByTypingIsLeftAlone) {
  Browser::ShowPointer(app);
  ASSERT_TRUE(con.PointerVisible());
  Browser::HidePointer(app);
  EXPECT_FALSE(con.PointerVisible());
  app.pointer.hiddenByTyping = true;
  Browser::ShowPointer(app);
  EXPECT_FALSE(con.PointerVisible()) << "typing hid it; only a mouse move shows it again";
  app.pointer.hiddenByTyping = false;
  Browser::ShowPointer(app);
  EXPECT_TRUE(con.PointerVisible());
}

// The help page: a left click ends it, a right click does not.
TEST_F(MenuScreen, LeftClickClosesTheHelpPageRightClickDoesNot) {
  backend.PushPause(50);  // the page is up before the clicks come
  backend.PushClick(40, 12, 2);
  backend.PushClick(40, 12, 1);
  Browser::ShowHelpPage(app);
  EXPECT_TRUE(backend.ScriptDone()) << "the page ended before the left click";
  EXPECT_TRUE(backend.Showed("Up & Down Arrows"));
}

// The message box: likewise.
TEST_F(MenuScreen, LeftClickClosesTheMessageBoxRightClickDoesNot) {
  backend.PushPause(50);
  backend.PushClick(40, 12, 2);
  backend.PushClick(40, 12, 1);
  Entries::MessageBox(app, "Entry Added");
  EXPECT_TRUE(backend.ScriptDone()) << "the box ended before the left click";
  EXPECT_TRUE(backend.Showed("Entry Added"));
  // The click does not reach the screen below: its release was waited for.
  EXPECT_EQ(backend.mouse.buttons, 0);
}

// Holding a button on the scroll bar's down arrow in the browser: the bar
// walks one entry per repeat (left button) or one page (right button), at the
// repeat pace, and stops at the end.
class HeldArrow : public testing::Test, protected LorTest::Rig {
 protected:
  HeldArrow() : LorTest::Rig(LorTest::RigOptions().Mouse().Record()) {}

  void SetUp() override {
    std::vector<LorLib::Entry> entries;
    for (int i = 1; i <= 40; ++i) {
      entries.push_back(LorTest::MakeEntry((i < 10 ? "E0" : "E") + std::to_string(i)));
    }
    LorTest::WriteDatabase(dir / "lor.ini", entries);
  }

  // The entry under the bar in each frame shown, in order, repeats dropped.
  std::vector<int> BarEntries() const {
    std::vector<int> out;
    for (const Tui::Frame& f : backend.frames) {
      for (int r = 5; r <= 20; ++r) {
        if (f.cells[r][30].attr != app.screen.attr.highlight) continue;
        const int n = (f.cells[r][12].ch - '0') * 10 + (f.cells[r][13].ch - '0');
        if (out.empty() || out.back() != n) out.push_back(n);
      }
    }
    return out;
  }

  // Holds the button on the down arrow (column 70, row 18) for the time
  // given, then leaves the browser.
  void Hold(int buttons, int hundredths) {
    // The start-up's button wait and the key reader each read the pointer first.
    backend.PushMouse(0, 70, 18);
    backend.PushMouse(0, 70, 18);
    backend.PushMouse(buttons, 70, 18);
    backend.PushMouse(0, 70, 18, hundredths);
    backend.PushKey(Keys::kEsc);
    Lor19::LoadSettings(app);
    Browser::SetUpScreen(app);
    Browser::OpenDialog(app, 60, 16, "");
    Browser::BrowserLoop(app);
  }
};

std::string Walk(const std::vector<int>& v) {
  std::string s;
  for (int n : v) s += std::to_string(n) + " ";
  return s;
}

TEST_F(HeldArrow, LeftButtonStepsOneEntryPerRepeat) {
  Hold(1, 100);
  const std::vector<int> walk = BarEntries();
  ASSERT_GE(walk.size(), 3u) << Walk(walk);
  for (std::size_t i = 1; i < walk.size(); ++i) {
    EXPECT_EQ(walk[i], walk[i - 1] + 1) << "walk " << Walk(walk);
  }
  // More than 5 hundredths between two steps: at most one step per 6.
  EXPECT_LE(walk.back(), 1 + 100 / 6) << Walk(walk);
}

TEST_F(HeldArrow, HeldLongItStopsAtTheLastEntry) {
  Hold(1, 2000);
  const std::vector<int> walk = BarEntries();
  ASSERT_FALSE(walk.empty());
  EXPECT_EQ(walk.back(), 40) << Walk(walk);
  EXPECT_EQ(app.st.path.levels[0].current.Get(), 40u);
  EXPECT_EQ(app.st.path.levels[0].first.Get(), 25u);
}

TEST_F(HeldArrow, RightButtonPagesDownTheSameWay) {
  Hold(2, 2000);
  // 1, then 17 (first 17), 25 (the last full page), 40.
  EXPECT_EQ(Walk(BarEntries()), "1 17 25 40 ");
}

}  // namespace
