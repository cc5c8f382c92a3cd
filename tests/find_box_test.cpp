// The find box in the browser, on the in-memory console over real database
// files: the box and its result rows in the three colour tables, typing and
// the keys of the field and of the results, landing on a result and climbing
// back, giving up, the mouse, read-only mode, and a walk made stale by the
// next key.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "browser/browser_loop.h"
#include "browser/find.h"
#include "browser/screen.h"
#include "core/settings.h"
#include "tests/support/attribute_legend.h"
#include "tests/support/database.h"
#include "tests/support/recording_backend.h"
#include "tests/support/rig.h"
#include "tests/support/screen_check.h"
#include "tui/keys.h"

namespace {

using LorLib::kTopic;
using LorTest::MakeEntry;
using LorTest::Rig;

constexpr char kV = '\xB3';

// lor.ini: Alpha (alpha.lor), Beta page, E01 .. E18 (twenty rows: the list scrolls)
// alpha.lor: Gamma, Inner (inner.lor); inner.lor: GAMMA ray, Zap.
void WriteTree(Rig& f) {
  std::vector<LorLib::Entry> root = {MakeEntry("Alpha", "Topic of letters", "alpha.lor", kTopic),
                                     MakeEntry("Beta page", "About gamma rays", "beta.txt")};
  for (const LorLib::Entry& e : LorTest::NumberedEntries(18)) root.push_back(e);
  f.Database("lor.ini", root);
  f.Database("alpha.lor", {MakeEntry("Gamma", "Third letter", "gamma.txt"),
                           MakeEntry("Inner", "Deeper still", "inner.lor", kTopic)});
  f.Database("inner.lor",
             {MakeEntry("GAMMA ray", "Rays", "ray.txt"), MakeEntry("Zap", "Last one", "zap.txt")});
  f.dir.Write("ray.txt", "a page\n");
}

std::string Line(char c, int n) {
  return std::string(static_cast<std::size_t>(n), c);
}

// The bar's list row (0..15) in the highlight attribute, -1 for none, -2 for two.
int BarRow(const Rig& f) {
  int found = -1;
  for (int r = 0; r < 16; ++r) {
    if (f.AllAttr(5 + r, 10, 69, f.attr.highlight)) {
      if (found != -1) return -2;
      found = r;
    }
  }
  return found;
}

class FindBoxTest : public ::testing::Test {
 protected:
  explicit FindBoxTest(LorTest::RigOptions o = {}) : f(o) {}
  void Start() {
    WriteTree(f);
    f.LoadSettings();
    f.SetUpBrowserScreen();
  }
  // Keys, then the loop until the script runs out (the loop must not return).
  void Run(const std::vector<int>& keys) {
    for (int k : keys) f.backend.PushKey(k);
    ASSERT_FALSE(f.RunLoop()) << "the browser ended";
  }
  void Type(std::string_view text) {
    for (char c : text) f.backend.PushKey(static_cast<unsigned char>(c));
  }
  std::string Field() const { return f.Text(22, 11, 50); }
  std::string CountShown() const { return f.Text(22, 52, 68); }
  Rig f;
};

// "gam" typed in the find box of a tree whose entries three match: the results
// in the list, the bar on the first, no scroll bar; the field's sunken box
// joins the list's on row 21, the dialog grown to the bottom row with its
// shadow. The clock runs with the test's polls.
const LorTest::Picture kFindBox{
    {
        "                                  Lor 1.9.xx                           …………………… ",
        " ESC, BACKSPACE : Exit  F1 : Help  /, F3 : Find                           Alpha ",
        "                                                                                ",
        "       ┌────────────────────────────────────────────────────────────────┐       ",
        "       │ ┌─ Topics List ──────────────────────────────────────────────┐ │       ",
        "       │ │ Gamma             Third letter                             │ │       ",
        "       │ │ GAMMA ray         Rays                                     │ │       ",
        "       │ │ Beta page         About gamma rays                         │ │       ",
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
        "       │ ├─ Find ─────────────────────────────────────────────────────┤ │       ",
        "       │ │ gam                                                3 Found │ │       ",
        "       │ └────────────────────────────────────────────────────────────┘ │       ",
        "       └────────────────────────────────────────────────────────────────┘       ",
    },
    {
        "pppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppp",
        "kKKKkkKKKKKKKKKkkkkKkkkkKKkkkKkkkkkKkkKKkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk",
        "gggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggg",
        "gggggggbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbdggggggg",
        "gggggggblddldddddddddddlddddddddddddddddddddddddddddddddddddddddddddddbld..ggggg",
        "gggggggbldhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhbld..ggggg",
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
        "gggggggblddlddddldddddddddddddddddddddddddddddddddddddddddddddddddddddbld..ggggg",
        "gggggggbldllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllbld..ggggg",
        "gggggggbldbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbld..ggggg",
        "gggggggbddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddd..ggggg",
    }};

struct Scheme {
  const char* name;
  bool colour;
  Lor19::ColourScheme scheme;
};
constexpr Scheme kSchemes[] = {
    {"default", true, Lor19::ColourScheme::kDefault},
    {"alternative", true, Lor19::ColourScheme::kAlternative},
    {"monochrome", false, Lor19::ColourScheme::kDefault},
};

TEST(FindBoxScreen, TheBoxAndTheResultRowsInEveryScheme) {
  for (const Scheme& sc : kSchemes) {
    SCOPED_TRACE(sc.name);
    LorTest::RigOptions o;
    o.colour = sc.colour;
    Rig f(o);
    WriteTree(f);
    f.LoadSettings();
    f.app.screen.colourScheme = sc.scheme;
    f.SetUpBrowserScreen();
    f.backend.PushKey('/');
    for (char c : std::string("gam")) f.backend.PushKey(c);
    ASSERT_FALSE(f.RunLoop());

    // Name matches first: Gamma, GAMMA ray, then Beta page by its
    // Description; the label names the highlighted result's topic path.
    EXPECT_TRUE(
        LorTest::ScreenIs(f.con.Screen(), kFindBox, LorTest::AttributeLegend(f.app.screen.attr)));
    // The cursor stands after the text, in insert mode.
    EXPECT_EQ(f.con.CursorCol(), 14);
    EXPECT_EQ(f.con.CursorRow(), 22);
    EXPECT_EQ(f.con.CursorShapeNow(), Tui::CursorShape::kUnderline);
  }
}

// A resize while the box is open builds the screen again at the new size
// with the box over it: started at 120 x 40 and made 80 x 25 as the last
// letter is read, the screen is the 80 x 25 box cell for cell, the field's
// cursor after the text; back at 120 x 40 the box fills the window again,
// and Esc leaves the browser at that size.
TEST(FindBoxResize, TheBoxIsBuiltAgainAtTheNewSize) {
  Rig f(LorTest::RigOptions().Size(120, 40));
  WriteTree(f);
  f.LoadSettings();
  f.SetUpBrowserScreen();
  // What the screen shows as each key is read (before the box acts on it).
  bool at80 = false, cursorAt80 = false;
  std::string wideRow, wideField, wideCount;
  bool wideBar = false;
  f.backend.onKey = [&](int code) {
    if (code == 'm') {
      f.backend.size = {80, 25};
    } else if (code == Keys::kDown) {
      at80 = f.con.Cols() == 80 && LorTest::ScreenIs(f.con.Screen(), kFindBox,
                                                     LorTest::AttributeLegend(f.app.screen.attr));
      cursorAt80 = f.con.CursorCol() == 14 && f.con.CursorRow() == 22;
      f.backend.size = {120, 40};
    } else if (code == Keys::kAltA) {  // a key the box ignores
      wideRow = f.Text(6, 11, 19);
      wideBar = f.AllAttr(6, 10, 69, f.attr.highlight);
      wideField = f.Text(37, 11, 13);
      wideCount = f.Text(37, 102, 108);
    }
  };
  f.backend.PushKey('/');
  for (char c : std::string("gam")) f.backend.PushKey(c);
  f.backend.PushKeys({Keys::kDown, Keys::kAltA, Keys::kEsc});
  ASSERT_FALSE(f.RunLoop());
  EXPECT_TRUE(at80) << "the 80 x 25 box";
  EXPECT_TRUE(cursorAt80);
  EXPECT_EQ(wideRow, "GAMMA ray");
  EXPECT_TRUE(wideBar);
  EXPECT_EQ(wideField, "gam");
  EXPECT_EQ(wideCount, "3 Found");
  // Esc: the browser at 120 x 40, its list afresh.
  EXPECT_EQ(f.Char(112, 37), 0xD9);
  EXPECT_EQ(f.Text(5, 11, 15), "Alpha");
}

TEST(FindBoxTyping, EveryEntryBelowUntilTypingNarrowsThem) {
  struct Case {
    std::string typed;  // after '/'
    std::string count;
    std::string first;  // the first result's Name
    bool scrollBar;
    std::string label;
  };
  const Case cases[] = {
      // Every entry of the tree, 20 + 2 + 2, in walk order.
      {"", "24 Found", "Alpha", true, "Topics List"},
      {"gamma ", "2 Found", "GAMMA ray", false, "Alpha\\Inner"},
      {"gamma \b", "3 Found", "Gamma", false, "Alpha"},
      {"E1", "9 Found", "E10", false, "Topics List"},
  };
  for (const Case& c : cases) {
    Rig f;
    WriteTree(f);
    f.LoadSettings();
    f.SetUpBrowserScreen();
    f.backend.PushKey('/');
    for (char k : c.typed) f.backend.PushKey(k == '\b' ? Keys::kBackspace : k);
    ASSERT_FALSE(f.RunLoop());
    EXPECT_EQ(f.Text(22, 69 - static_cast<int>(c.count.size()), 68), c.count) << c.typed;
    EXPECT_EQ(f.Text(5, 11, 10 + static_cast<int>(c.first.size())), c.first) << c.typed;
    EXPECT_EQ(f.Char(70, 7), c.scrollBar ? 0x18 : static_cast<std::uint8_t>(kV)) << c.typed;
    EXPECT_EQ(f.Text(1, 56, 78), Line(' ', 23 - static_cast<int>(c.label.size())) + c.label)
        << c.typed;
  }
}

TEST_F(FindBoxTest, TheFieldsKeysEditTheTextAndTheListKeysMoveTheBar) {
  struct Case {
    std::vector<int> keys;  // after '/'
    std::string field;      // the text shown
    int cursor;             // the cursor's screen column
    int bar;                // the bar's list row
    std::string count;
  };
  const int g = 'g', a = 'a', m = 'm';
  const Case cases[] = {
      {{g, a, m}, "gam", 14, 0, "3 Found"},
      {{g, a, m, Keys::kDown, Keys::kDown}, "gam", 14, 2, "3 Found"},
      {{g, a, m, Keys::kDown, Keys::kDown, Keys::kDown, Keys::kUp}, "gam", 14, 1, "3 Found"},
      {{g, a, m, Keys::kCtrlPgDn}, "gam", 14, 2, "3 Found"},
      {{g, a, m, Keys::kPgDn, Keys::kCtrlPgUp}, "gam", 14, 0, "3 Found"},
      // Home and End move in the text, not in the results.
      {{g, a, m, Keys::kDown, Keys::kHome}, "gam", 11, 1, "3 Found"},
      {{g, a, m, Keys::kHome, Keys::kEnd}, "gam", 14, 0, "3 Found"},
      {{'z', g, a, m, Keys::kHome, Keys::kDel}, "gam", 11, 0, "3 Found"},
      {{g, a, m, Keys::kLeft, Keys::kBackspace}, "gm", 12, -1, "0 Found"},
      // Insert flips the field to overwrite; letters, q and / are text.
      {{'x', a, m, Keys::kHome, Keys::kIns, g}, "gam", 12, 0, "3 Found"},
      {{'q', '/'}, "q/", 13, -1, "0 Found"},
      // A terminal's line keys edit the text, and the walk follows it.
      {{'x', 'y', 21, g, a, m}, "gam", 14, 0, "3 Found"},
      {{g, a, m, 'z', 'z', 1, 5, Keys::kLeft, Keys::kLeft, 11}, "gam", 14, 0, "3 Found"},
      {{'z', ' ', g, a, 23, 23, g, a, m}, "gam", 14, 0, "3 Found"},
      {{g, a, m, 1, 'x', 5}, "xgam", 15, -1, "0 Found"},
      // The keys of changes and the find keys change nothing in the box.
      {{g, a, m, Keys::kAltA, Keys::kAltE, Keys::kF3, Keys::kF10}, "gam", 14, 0, "3 Found"},
  };
  for (const Case& c : cases) {
    Rig fx;
    WriteTree(fx);
    fx.LoadSettings();
    fx.SetUpBrowserScreen();
    fx.backend.PushKey('/');
    for (int k : c.keys) fx.backend.PushKey(k);
    ASSERT_FALSE(fx.RunLoop());
    const std::string trace = "after " + std::to_string(c.keys.size()) + " keys, '" + c.field + "'";
    EXPECT_EQ(fx.Text(22, 11, 10 + static_cast<int>(c.field.size())), c.field) << trace;
    EXPECT_EQ(fx.Text(22, 11 + static_cast<int>(c.field.size()), 50),
              Line(' ', 40 - static_cast<int>(c.field.size())))
        << trace;
    EXPECT_EQ(fx.con.CursorCol(), c.cursor) << trace;
    EXPECT_EQ(BarRow(fx), c.bar) << trace;
    EXPECT_EQ(fx.Text(22, 69 - static_cast<int>(c.count.size()), 68), c.count) << trace;
    EXPECT_EQ(fx.MessageShown(), "") << trace;
  }
}

TEST_F(FindBoxTest, EnterLandsTwoLevelsDownAndEscClimbsBackToTheStart) {
  Start();
  f.app.st.path.Current().current.Set(5);  // the bar on E03 before the find
  Type("/ray");
  Run({Keys::kEnter});
  // GAMMA ray by its Name comes first: the browser stands in Inner, with the
  // bar on it, below Alpha.
  ASSERT_EQ(f.Depth(), 2);
  EXPECT_EQ(f.Text(4, 12, 16), "Inner");
  EXPECT_EQ(BarRow(f), 0);
  EXPECT_EQ(f.Text(5, 11, 19), "GAMMA ray");
  EXPECT_EQ(f.Text(1, 56, 78), "   Lor Page (Text file)");
  EXPECT_EQ(f.con.CursorRow(), Tui::kScreenRows) << "no cursor in the list";
  EXPECT_EQ(f.Text(22, 7, 9), "\xC0\xC4\xC4") << "the dialog's own bottom edge again";
  EXPECT_EQ(f.Text(21, 9, 10), "\xC0\xC4");
  const Lor19::TopicPath& path = f.app.st.path;
  EXPECT_EQ(path.levels[1].topic.name.View(), "Alpha");
  EXPECT_EQ(path.levels[1].databaseFileName.View(), "C:\\alpha.lor");
  EXPECT_EQ(path.levels[2].topic.name.View(), "Inner");
  EXPECT_EQ(path.levels[2].databaseFileName.View(), "C:\\inner.lor");

  Run({Keys::kEsc});
  ASSERT_EQ(f.Depth(), 1);
  EXPECT_EQ(f.Text(4, 12, 16), "Alpha");
  EXPECT_EQ(BarRow(f), 1) << "on Inner, the topic entered";
  Run({Keys::kEsc});
  ASSERT_EQ(f.Depth(), 0);
  EXPECT_EQ(f.Text(4, 12, 22), "Topics List");
  EXPECT_EQ(BarRow(f), 0) << "on Alpha";
  EXPECT_EQ(f.Current(), 1u);
}

TEST(FindBoxLanding, EnterAgainOpensTheEntryAsUsual) {
  Rig f(LorTest::WithEnv({{"VIEWER", "logview %f"}}));
  WriteTree(f);
  f.LoggingScript("logview");
  f.LoadSettings();
  f.SetUpBrowserScreen();
  for (char c : std::string("/ray")) f.backend.PushKey(c);
  f.backend.PushKeys({Keys::kEnter, Keys::kEnter});
  ASSERT_FALSE(f.RunLoop());
  EXPECT_EQ(f.Log("logview"), f.dir.path() + "/ray.txt\n");
  EXPECT_EQ(f.Depth(), 2);
}

TEST_F(FindBoxTest, EscGivesUpAndLeavesEverythingAsItWas) {
  Start();
  f.backend.autoAdvance = 0;
  Run({Keys::kDown, Keys::kDown, Keys::kPgDn, Keys::kDown});
  const Tui::Frame before = f.con.Screen();
  Lor19::TopicPath pathBefore = f.app.st.path;
  ASSERT_EQ(f.Current(), 6u);
  ASSERT_EQ(f.First(), 5u);

  Type("/gamma");
  Run({Keys::kDown, Keys::kEsc});

  for (int row = 0; row < Tui::kScreenRows; ++row) {
    EXPECT_EQ(Tui::RowText(f.con.Screen(), row), Tui::RowText(before, row)) << "row " << row;
    for (int col = 0; col < Tui::kScreenCols; ++col) {
      EXPECT_EQ(f.Attr(col, row), before.cells[row][col].attr) << col << "," << row;
    }
  }
  EXPECT_EQ(std::memcmp(&f.app.st.path, &pathBefore, sizeof pathBefore), 0);
  EXPECT_EQ(f.con.CursorRow(), Tui::kScreenRows);
  // The browser goes on as before: the next key acts on the level.
  Run({Keys::kUp});
  EXPECT_EQ(f.Current(), 5u);
  // The find's walk opened the databases below; the level keeps the count of
  // its own (20 entries): End, right after giving up, goes to its last entry.
  Type("/gamma");
  Run({Keys::kDown, Keys::kEsc, Keys::kEnd});
  EXPECT_EQ(f.Current(), 20u);
}

TEST(FindBoxGivingUp, OnAnEmptyLevelTheLabelOfTheTopicEnteredComesBack) {
  Rig f;
  f.Database("lor.ini", {MakeEntry("Gone", "Its database is missing", "gone.lor", kTopic),
                         MakeEntry("Page", "A page", "page.txt")});
  f.LoadSettings();
  f.SetUpBrowserScreen();
  f.backend.autoAdvance = 0;
  f.backend.PushKey(Keys::kEnter);
  ASSERT_FALSE(f.RunLoop());
  ASSERT_EQ(f.Depth(), 1);
  const Tui::Frame before = f.con.Screen();
  for (char c : std::string("/page")) f.backend.PushKey(c);
  f.backend.PushKey(Keys::kEsc);
  ASSERT_FALSE(f.RunLoop());
  for (int row = 0; row < Tui::kScreenRows; ++row) {
    EXPECT_EQ(Tui::RowText(f.con.Screen(), row), Tui::RowText(before, row)) << "row " << row;
  }
  EXPECT_EQ(f.Text(1, 56, 78), "                  Topic");
}

TEST(FindBoxLimit, TheBoxSaysWhenMoreMatchedThanItKeeps) {
  Rig f;
  std::vector<LorLib::Entry> many;
  for (int i = 0; i < 65001; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "n%06d", i);
    many.push_back(MakeEntry(name, "", "p.txt"));
  }
  f.Database("lor.ini", many);
  f.LoadSettings();
  f.SetUpBrowserScreen();
  f.backend.PushKey('/');
  f.backend.PushKey(Keys::kCtrlPgDn, 1000);  // once the walk is done
  ASSERT_FALSE(f.RunLoop());
  EXPECT_EQ(f.Text(22, 52, 68), "     65000+ Found");
  EXPECT_EQ(f.Text(20, 11, 17), "n064999") << "the last kept, on the bar";
}

TEST_F(FindBoxTest, AltXInTheBoxLeavesTheBrowser) {
  Start();
  Type("/gam");
  f.backend.PushKey(Keys::kAltX);
  EXPECT_TRUE(f.RunLoop());
  EXPECT_EQ(f.Depth(), 0);
}

TEST_F(FindBoxTest, TheHelpPageOverTheBoxAndBack) {
  Start();
  Type("/gam");
  Run({Keys::kF1});
  EXPECT_EQ(f.Text(5, 12, 27), "Up & Down Arrows");
  EXPECT_EQ(f.con.CursorRow(), Tui::kScreenRows) << "no cursor over the help page";

  Rig g;
  WriteTree(g);
  g.LoadSettings();
  g.SetUpBrowserScreen();
  for (char c : std::string("/gam")) g.backend.PushKey(c);
  // x ends the page; the box takes the keys again.
  g.backend.PushKeys({Keys::kF1, 'x', 'm'});
  ASSERT_FALSE(g.RunLoop());
  EXPECT_EQ(g.Text(22, 11, 15), "gamm ");
  EXPECT_EQ(g.Text(5, 11, 15), "Gamma");
  EXPECT_EQ(g.Text(1, 56, 78), Line(' ', 18) + "Alpha");
  EXPECT_EQ(g.con.CursorCol(), 15);
  EXPECT_EQ(g.con.CursorRow(), 22);
}

TEST(FindBoxReadOnly, FindsAndLandsUnderDashVAndChangesNothing) {
  Rig f;
  WriteTree(f);
  f.LoadSettings();
  f.app.st.changesAllowed = false;
  f.SetUpBrowserScreen();
  const std::string files[] = {"lor.ini", "alpha.lor", "inner.lor"};
  std::vector<std::string> bytes;
  for (const std::string& name : files) bytes.push_back(f.dir.Read(name));
  // Insert and Delete are the field's keys; Alt A and Alt E do nothing.
  for (char c : std::string("/zap")) f.backend.PushKey(c);
  f.backend.PushKeys({Keys::kIns, Keys::kDel, Keys::kAltA, Keys::kAltE, Keys::kEnter});
  ASSERT_FALSE(f.RunLoop());
  EXPECT_EQ(f.MessageShown(), "");
  EXPECT_EQ(f.Depth(), 2);
  EXPECT_EQ(BarRow(f), 1);
  EXPECT_EQ(f.Text(6, 11, 13), "Zap");
  for (std::size_t i = 0; i < bytes.size(); ++i)
    EXPECT_EQ(f.dir.Read(files[i]), bytes[i]) << files[i];
}

// The pointer comes to the cell a moment after the keys before it, the
// button goes down there and comes up.
void Click(Rig& f, int col, int row, int buttons = 1) {
  f.backend.PushMouse(0, col, row, 20);
  f.backend.PushMouse(buttons, col, row);
  f.backend.PushMouse(0, col, row);
}

class FindBoxMouseTest : public FindBoxTest {
 protected:
  static LorTest::RigOptions WithMouse() {
    LorTest::RigOptions o;
    o.mouse = true;
    return o;
  }
  FindBoxMouseTest() : FindBoxTest(WithMouse()) {}
};

TEST(FindBoxMouse, ClicksMoveTheBarAndAClickOnTheBarLands) {
  struct Event {
    enum { kLeft, kRight, kWheel } kind;
    int col, row;
  };
  struct Case {
    std::vector<Event> events;  // after "/gam"
    int depth, bar;
    std::string label;
  };
  const Event gammaRay{Event::kLeft, 30, 6}, rightOnBeta{Event::kRight, 30, 7},
      wheelUp{Event::kWheel, 30, 10}, belowTheLast{Event::kLeft, 30, 9};
  const Case cases[] = {
      {{gammaRay}, 0, 1, "Alpha\\Inner"},
      // A right click moves the bar; no menu opens (the box makes no change).
      {{gammaRay, rightOnBeta}, 0, 2, "Topics List"},
      {{gammaRay, rightOnBeta, wheelUp}, 0, 0, "Alpha"},
      {{gammaRay, rightOnBeta, wheelUp, belowTheLast}, 0, 0, "Alpha"},
      // On the bar: lands on GAMMA ray, in Inner.
      {{gammaRay, gammaRay}, 2, 0, "Lor Page (Text file)"},
  };
  for (const Case& c : cases) {
    Rig f(LorTest::RigOptions().Mouse());
    WriteTree(f);
    f.LoadSettings();
    f.SetUpBrowserScreen();
    for (char k : std::string("/gam")) f.backend.PushKey(k);
    for (const Event& e : c.events) {
      if (e.kind == Event::kWheel) {
        f.backend.PushWheel(-1, e.col, e.row);
      } else {
        Click(f, e.col, e.row, e.kind == Event::kLeft ? 1 : 2);
      }
    }
    ASSERT_FALSE(f.RunLoop());
    const std::string trace = std::to_string(c.events.size()) + " events";
    EXPECT_EQ(f.Depth(), c.depth) << trace;
    EXPECT_EQ(BarRow(f), c.bar) << trace;
    EXPECT_EQ(f.Text(1, 56, 78), Line(' ', 23 - static_cast<int>(c.label.size())) + c.label)
        << trace;
    EXPECT_FALSE(LorTest::FrameHolds(f.con.Screen(), "Add Item")) << trace;
    if (c.depth == 0) {
      EXPECT_EQ(f.Text(22, 11, 14), "gam ") << trace << ": a click types nothing";
    }
  }
}

TEST_F(FindBoxMouseTest, TheKeyBarsEscZoneGivesUp) {
  Start();
  Type("/gam");
  Click(f, 3, 1);
  Run({});
  EXPECT_EQ(f.Text(22, 7, 9), "\xC0\xC4\xC4") << "the box is gone";
  EXPECT_EQ(f.Text(5, 11, 15), "Alpha");
  EXPECT_EQ(f.Depth(), 0);
}

TEST_F(FindBoxMouseTest, TheScrollBarOfTheResults) {
  Start();
  f.backend.PushKey('/');  // 24 results
  Click(f, 70, 18);        // the down arrow
  Click(f, 70, 17);        // the track's end: the last result
  Click(f, 70, 7);         // the up arrow
  Run({});
  EXPECT_EQ(BarRow(f), 14);
  EXPECT_EQ(f.Text(20, 11, 13), "E18");
  EXPECT_EQ(f.Text(19, 11, 13), "E17") << "the bar's row";
  EXPECT_EQ(f.Text(22, 7, 10), "\xB3 \xB3 ") << "the box is still up";
}

// A catalogue of three topics of 6,000 pages each, more than a few slices of
// the walk; "needle" is the Name of one page in the last.
void WriteLargeTree(const std::string& dir) {
  std::vector<LorLib::Entry> root;
  for (int t = 0; t < 3; ++t) {
    const std::string file = "t" + std::to_string(t) + ".lor";
    root.push_back(MakeEntry("Topic " + std::to_string(t), "", file, kTopic));
    std::vector<LorLib::Entry> pages;
    for (int p = 0; p < 6000; ++p) {
      char name[16];
      std::snprintf(name, sizeof name, "p%d-%04d", t, p);
      pages.push_back(MakeEntry(t == 2 && p == 5999 ? "q-needle" : name, "a page", "x.txt"));
    }
    LorTest::WriteDatabase(dir + "/" + file, pages);
  }
  LorTest::WriteDatabase(dir + "/lor.ini", root);
}

TEST_F(FindBoxTest, AWalkMadeStaleByTheNextKeyIsDropped) {
  WriteLargeTree(f.dir.path());
  f.LoadSettings();
  // The system calls of one whole walk, counted without the box.
  std::uint64_t before = f.app.fs.systemCalls;
  {
    Browser::Finder finder(f.app);
    finder.Start("needle");
    while (!finder.Step(2048)) {
    }
    ASSERT_EQ(finder.Count(), 1u);
  }
  const std::uint64_t oneWalk = f.app.fs.systemCalls - before;
  f.SetUpBrowserScreen();

  // The keys come at once: the walks of "", "n", "ne" ... are each given up
  // at their first look at the keyboard.
  before = f.app.fs.systemCalls;
  Type("/needle");
  Run({});
  EXPECT_EQ(f.Text(5, 11, 18), "q-needle");
  EXPECT_EQ(CountShown(), "          1 Found");
  const std::uint64_t calls = f.app.fs.systemCalls - before;
  // Seven walks in full would take seven times one walk.
  EXPECT_LT(calls, oneWalk * 3) << "one walk takes " << oneWalk << " calls";
}

TEST(FindBoxFrames, ALongWalkShowsItsFirstResultsBeforeItEnds) {
  Rig f(LorTest::RigOptions().Record());
  WriteLargeTree(f.dir.path());
  f.LoadSettings();
  f.SetUpBrowserScreen();
  f.backend.PushKey('/');
  ASSERT_FALSE(f.RunLoop()) << "the browser ended";
  EXPECT_TRUE(f.backend.Showed("Finding ")) << "a frame while the walk went on";
  EXPECT_TRUE(LorTest::FrameHolds(f.backend.presented, "18003 Found"));
}

}  // namespace
