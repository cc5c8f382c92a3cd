// The browser loop driven by scripted keys over real database files in a
// temporary drive C:, on the in-memory console.
#include "browser/browser_loop.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "browser/screen.h"
#include "core/lor19.h"
#include "tests/support/database.h"
#include "tests/support/rig.h"
#include "tui/keys.h"

namespace {

using LorLib::Entry;
using LorTest::MakeEntry;
using LorTest::Rig;

constexpr int kListTop = 5;

// A catalogue of nested topics: lor.ini holds topic T1 (t1.lor), t1.lor holds
// T2 (t2.lor), and so on down to t<depth>.lor, which holds topic T<depth+1>.
void WriteChain(Rig& f, int depth) {
  f.Database("lor.ini", {MakeEntry("T1", "Level one", "t1.lor", LorLib::kTopic)});
  for (int d = 1; d <= depth; ++d) {
    const std::string next = "T" + std::to_string(d + 1);
    f.Database("t" + std::to_string(d) + ".lor",
               {MakeEntry(next, "Level", "t" + std::to_string(d + 1) + ".lor", LorLib::kTopic)});
  }
}

// The title on the dialog's sunken box, with its blanks: frame row 1 from column 4.
std::string TitleShown(const Rig& f, std::size_t length) {
  return f.Text(4, 11, 11 + static_cast<int>(length) - 1);
}

// Where the bar is on screen: the list row in the highlight attribute, or -1.
int BarRow(const Rig& f) {
  int found = -1;
  for (int r = 0; r < 16; ++r) {
    if (f.AllAttr(kListTop + r, 10, 69, f.attr.highlight)) {
      if (found != -1) return -2;  // two bars
      found = r;
    }
  }
  return found;
}

class BrowserLoopTest : public ::testing::Test {
 protected:
  void Start(int entries) {
    f.Database("lor.ini", LorTest::NumberedEntries(entries));
    f.LoadSettings();
    f.SetUpBrowserScreen();
  }
  // One key, then the loop until the script runs out.
  void Press(int key) {
    f.backend.PushKey(key);
    ASSERT_FALSE(f.RunLoop()) << "the loop returned after key " << key;
  }
  Rig f;
};

struct WalkStep {
  int key;
  std::uint32_t first, current;
};

void Walk(Rig& f, const std::vector<WalkStep>& steps) {
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const WalkStep& s = steps[i];
    f.backend.PushKey(s.key);
    ASSERT_FALSE(f.RunLoop());
    EXPECT_EQ(f.First(), s.first) << "step " << i << ", key " << s.key;
    EXPECT_EQ(f.Current(), s.current) << "step " << i << ", key " << s.key;
    // The bar is on the current entry's row, and that row shows its Name.
    const int row = static_cast<int>(s.current - s.first);
    EXPECT_EQ(BarRow(f), row) << "step " << i;
    EXPECT_EQ(f.Text(kListTop + row, 11, 13), LorTest::NumberedName(s.current)) << "step " << i;
  }
}

TEST_F(BrowserLoopTest, PagingWalksFortyEntriesPageByPage) {
  Start(40);
  Walk(f, {{Keys::kPgDn, 17, 17},
           {Keys::kPgDn, 25, 25},
           {Keys::kPgDn, 25, 40},
           {Keys::kPgDn, 25, 40},  // at the last entry PgDn does nothing
           {Keys::kPgUp, 9, 24},
           {Keys::kPgUp, 1, 16},
           {Keys::kPgUp, 1, 1},
           {Keys::kCtrlPgDn, 25, 40},
           {Keys::kUp, 25, 39},
           {Keys::kCtrlPgUp, 1, 1},
           {Keys::kUp, 1, 1}});
}

TEST_F(BrowserLoopTest, OneLineScrollsKeepTheBarInsideTheWindow) {
  Start(20);
  std::vector<WalkStep> steps;
  for (std::uint32_t n = 2; n <= 20; ++n) steps.push_back({Keys::kDown, n > 16 ? n - 15 : 1, n});
  steps.push_back({Keys::kDown, 5, 20});  // at the last entry Down does nothing
  Walk(f, steps);
  // Up from the top row of the window scrolls the list down a line.
  Walk(f, {{Keys::kCtrlPgDn, 5, 20}, {Keys::kPgUp, 1, 16}, {Keys::kPgDn, 5, 5}, {Keys::kUp, 4, 4}});
  // The rows scrolled in show their entries in full.
  for (int r = 0; r < 16; ++r) {
    const std::string name = LorTest::NumberedName(static_cast<std::uint32_t>(4 + r));
    EXPECT_EQ(f.Text(kListTop + r, 10, 69), std::string(" ") + name + std::string(15, ' ') +
                                                "Entry " + name + std::string(32, ' '))
        << "row " << r;
  }
}

TEST_F(BrowserLoopTest, SixteenEntriesPageToTheLastWithoutScrolling) {
  Start(16);
  Walk(f, {{Keys::kCtrlPgDn, 1, 16},
           {Keys::kCtrlPgUp, 1, 1},
           {Keys::kPgDn, 1, 16},
           {Keys::kPgUp, 1, 1}});
}

TEST_F(BrowserLoopTest, RowLettersPickRowsOfThePageShown) {
  Start(20);
  Walk(f, {{'C', 1, 3},
           {'c', 1, 3},  // lower case does nothing
           {Keys::kCtrlPgDn, 5, 20},
           {'A', 5, 5},
           {'P', 5, 20}});
}

TEST_F(BrowserLoopTest, RowLetterBelowTheLastEntryDoesNothing) {
  Start(5);
  Walk(f, {{'E', 1, 5}, {'P', 1, 5}, {'F', 1, 5}, {'A', 1, 1}});
}

TEST_F(BrowserLoopTest, EscAtTheRootLeavesTheBrowser) {
  Start(3);
  f.backend.PushKeys({Keys::kDown, Keys::kBackspace});
  EXPECT_TRUE(f.RunLoop());
  EXPECT_EQ(f.Depth(), 0);
}

TEST(BrowserTopics, DescendToTheNinthLevelAndClimbBack) {
  Rig f;
  WriteChain(f, 9);
  f.LoadSettings();
  f.SetUpBrowserScreen();
  for (int d = 1; d <= 9; ++d) {
    f.backend.PushKey(Keys::kEnter);
    ASSERT_FALSE(f.RunLoop());
    ASSERT_EQ(f.Depth(), d);
    const std::string title = "T" + std::to_string(d);
    EXPECT_EQ(TitleShown(f, title.size() + 2), " " + title + " ") << "depth " << d;
    EXPECT_EQ(f.Attr(12, 4), f.attr.frameDark);
  }
  // Level 9 holds topic T10: there is no tenth level to enter.
  f.backend.PushKey(Keys::kEnter);
  ASSERT_FALSE(f.RunLoop());
  EXPECT_EQ(f.MessageShown(), "Topics Are Nested Too Deeply");
  EXPECT_EQ(f.Depth(), 9);
}

TEST(BrowserTopics, EscClimbsLevelByLevelAndLeavesAtTheRoot) {
  Rig f;
  WriteChain(f, 9);
  f.LoadSettings();
  f.SetUpBrowserScreen();
  for (int d = 1; d <= 10; ++d) f.backend.PushKey(Keys::kEnter);
  f.backend.PushKey(Keys::kEsc);  // closes the message box and is not acted on
  for (int d = 1; d <= 8; ++d) f.backend.PushKey(Keys::kEsc);
  ASSERT_FALSE(f.RunLoop());
  EXPECT_EQ(f.Depth(), 1);
  EXPECT_EQ(TitleShown(f, 4), " T1 ");
  f.backend.PushKey(Keys::kBackspace);
  ASSERT_FALSE(f.RunLoop());
  EXPECT_EQ(f.Depth(), 0);
  EXPECT_EQ(TitleShown(f, 13), " Topics List ");
  f.backend.PushKey(Keys::kEsc);
  EXPECT_TRUE(f.RunLoop());
  EXPECT_EQ(f.Depth(), 0);
}

TEST(BrowserTopics, ClimbingBackPutsTheBarOnTheTopicEntered) {
  Rig f;
  f.Database("lor.ini", {MakeEntry("Alpha", "a", "a.txt"),
                         MakeEntry("Beta", "Second topic", "beta.lor", LorLib::kTopic),
                         MakeEntry("Gamma", "c", "c.txt")});
  f.Database("beta.lor", LorTest::NumberedEntries(3));
  f.LoadSettings();
  f.SetUpBrowserScreen();
  f.backend.PushKeys({Keys::kDown, Keys::kEnter, Keys::kDown, Keys::kDown});
  ASSERT_FALSE(f.RunLoop());
  ASSERT_EQ(f.Depth(), 1);
  EXPECT_EQ(f.Current(), 3u);
  EXPECT_EQ(f.app.st.path.levels[1].databaseFileName.View(), "C:\\beta.lor");
  f.backend.PushKey(Keys::kEsc);
  ASSERT_FALSE(f.RunLoop());
  EXPECT_EQ(f.Depth(), 0);
  EXPECT_EQ(f.Current(), 2u);
  EXPECT_EQ(BarRow(f), 1);
  EXPECT_EQ(f.Text(kListTop + 1, 11, 14), "Beta");
  // Entering again starts the topic at its first entry.
  f.backend.PushKey(Keys::kEnter);
  ASSERT_FALSE(f.RunLoop());
  EXPECT_EQ(f.Current(), 1u);
  EXPECT_EQ(BarRow(f), 0);
}

TEST(BrowserTopics, MissingDatabaseIsAnEmptyListTitledWithTheTopic) {
  Rig f;
  f.Database("lor.ini", {MakeEntry("Empty Topic", "Nothing yet", "none.lor", LorLib::kTopic)});
  f.LoadSettings();
  f.SetUpBrowserScreen();
  f.backend.PushKeys({Keys::kEnter, Keys::kDown, Keys::kPgDn, Keys::kCtrlPgDn, 'A', Keys::kEnter,
                      Keys::kAltA, Keys::kDel, Keys::kAltE});
  ASSERT_FALSE(f.RunLoop());
  ASSERT_EQ(f.Depth(), 1);
  EXPECT_EQ(TitleShown(f, 13), " Empty Topic ");
  EXPECT_EQ(f.Current(), 1u);
  EXPECT_EQ(f.MessageShown(), "");
  for (int r = 0; r < 16; ++r) {
    EXPECT_EQ(f.Text(kListTop + r, 10, 69), std::string(60, ' ')) << "row " << r;
    EXPECT_TRUE(f.AllAttr(kListTop + r, 10, 69, f.attr.list)) << "row " << r;
  }
  EXPECT_FALSE(std::filesystem::exists(f.dir / "none.lor"));
}

struct OpenCase {
  const char* what;
  Entry entry;
  const char* message;
};

TEST(BrowserOpen, EntriesThatCannotBeOpenedGiveTheirMessage) {
  const OpenCase cases[] = {
      {"page with a missing file", MakeEntry("Page", "d", "missing.txt", LorLib::kLorPage),
       "File Not Found"},
      {"help file missing", MakeEntry("Help", "d", "nohelp.hlp", LorLib::kWindowsHelp),
       "File Not Found"},
      {"compressed page missing", MakeEntry("Zip", "d", "none.zip", LorLib::kCompressedLorPage),
       "File Not Found"},
      {"two words, second missing", MakeEntry("Two", "d", "present.txt gone.txt"),
       "File Not Found"},
      {"compressed program", MakeEntry("Prog", "d", "present.txt", 6), "Illegal Type!"},
      {"type 9", MakeEntry("Odd", "d", "present.txt", 9), "Illegal Type!"},
  };
  for (const OpenCase& c : cases) {
    for (bool closed : {false, true}) {
      Rig f(LorTest::WithEnv({{"VIEWER", "logview %f"}}));
      f.LoggingScript("logview");
      f.dir.Write("present.txt", "x");
      f.Database("lor.ini", {MakeEntry("Above", "", "present.txt"), c.entry});
      f.LoadSettings();
      f.SetUpBrowserScreen();
      f.backend.PushKeys({Keys::kDown, Keys::kEnter});
      // Any key closes the box and is not acted on: the bar stays.
      if (closed) f.backend.PushKey(Keys::kEsc);
      ASSERT_FALSE(f.RunLoop()) << c.what;
      EXPECT_EQ(f.MessageShown(), closed ? "" : c.message) << c.what;
      EXPECT_EQ(f.Log("logview"), "") << c.what;
      EXPECT_EQ(f.Depth(), 0) << c.what;
      if (closed) {
        EXPECT_EQ(BarRow(f), 1) << c.what;
      }
    }
  }
}

TEST(BrowserOpen, ChangesRefusedUnderV) {
  const int keys[] = {Keys::kIns, Keys::kAltA, Keys::kDel, Keys::kAltE};
  for (bool empty : {false, true}) {
    for (int key : keys) {
      // -v as the last word: a browser run with changes not allowed.
      Rig f(LorTest::WithArgs({"-v"}));
      f.Database("lor.ini", empty ? std::vector<Entry>{} : LorTest::NumberedEntries(3));
      f.backend.PushKey(key);
      EXPECT_THROW(Lor19::Start(f.app), Tui::ScriptExhausted);
      EXPECT_EQ(f.MessageShown(), "I Can't Let You Do That")
          << "key " << key << (empty ? " on an empty list" : "");
      EXPECT_EQ(LorTest::ReadDatabase(f.dir / "lor.ini").count, empty ? 0u : 3u);
    }
  }
}

TEST(BrowserOpen, InsertStopsAtSixtyFiveThousandEntries) {
  for (int count : {65000, 64999}) {
    Rig f;
    f.Database("lor.ini", LorTest::NumberedEntries(count));
    f.LoadSettings();
    f.SetUpBrowserScreen();
    f.backend.PushKey(Keys::kIns);
    ASSERT_FALSE(f.RunLoop());
    bool form = false;  // the entry form's key bar
    for (int r = 2; r < Tui::kScreenRows; ++r)
      form = form || f.Text(r).find("Abort") != std::string::npos;
    if (count == 65000) {
      EXPECT_EQ(f.MessageShown(), "Max Number Of Entries Reached");
      EXPECT_FALSE(form);
    } else {
      EXPECT_TRUE(form) << count;
    }
  }
}

// Deleting from the end of a scrolled list until fewer entries remain than
// the window's first row: the bar stays on the last entry, inside the window.
TEST(BrowserChanges, DeletingUpFromTheEndOfAScrolledList) {
  Rig f;
  f.Database("lor.ini", LorTest::NumberedEntries(17));
  f.LoadSettings();
  f.SetUpBrowserScreen();
  f.backend.PushKey(Keys::kCtrlPgDn);  // first 2, current 17
  f.backend.PushKeys({Keys::kDel, 'Y'});
  ASSERT_FALSE(f.RunLoop());
  // Sixteen entries no longer scroll: column 70 is the box edge again.
  for (int r = 7; r <= 18; ++r) {
    EXPECT_EQ(f.Char(70, r), 0xB3) << "row " << r;
    EXPECT_EQ(f.Attr(70, r), f.attr.frameBright) << "row " << r;
  }
  for (int i = 0; i < 15; ++i) f.backend.PushKeys({Keys::kDel, 'Y'});
  ASSERT_FALSE(f.RunLoop());
  ASSERT_EQ(LorTest::ReadDatabase(f.dir / "lor.ini").count, 1u);
  EXPECT_EQ(f.Current(), 1u);
  EXPECT_EQ(f.First(), 1u);
  EXPECT_EQ(BarRow(f), 0);
  EXPECT_EQ(f.Text(kListTop, 10, 69),
            " E01" + std::string(15, ' ') + "Entry E01" + std::string(32, ' '));
  for (int r = 1; r < 16; ++r) EXPECT_EQ(f.Text(kListTop + r, 10, 69), std::string(60, ' ')) << r;
  // The sunken box above the list keeps its colours.
  for (int c = 10; c <= 69; ++c) {
    // The blanks around the title " Topics List " are in the list colour.
    EXPECT_EQ(f.Attr(c, 4), c == 11 || c == 23 ? f.attr.list : f.attr.frameDark) << "column " << c;
  }
}

// Viewing, running and editing with TEMP unset: the command runs while the
// browser waits, and the screen comes back with the bar where it was.
TEST(BrowserOpen, CommandsRunWithTheScreenDownAndTheBarComesBack) {
  Rig f(LorTest::WithEnv({{"VIEWER", "logview %f %i"}, {"EDITOR", "logedit %f"}}));
  f.LoggingScript("logview");
  f.LoggingScript("logedit");
  f.LoggingScript("logprog");
  f.dir.Write("docs/page.txt", "text");
  f.Database("lor.ini",
             {MakeEntry("Alpha", "First", "a.txt"), MakeEntry("Beta", "The page", "docs\\page.txt"),
              MakeEntry("Gamma", "", "logprog", LorLib::kProgram),
              MakeEntry("Help", "", "docs\\page.txt", LorLib::kWindowsHelp)});
  f.LoadSettings();
  f.SetUpBrowserScreen();
  const int endsBefore = f.backend.fullScreenEnds;
  f.backend.PushKeys({Keys::kDown, Keys::kEnter});
  ASSERT_FALSE(f.RunLoop());
  EXPECT_EQ(f.Log("logview"), f.dir / "docs/page.txt" + " The page\n");
  EXPECT_EQ(f.backend.fullScreenEnds, endsBefore + 1);
  EXPECT_EQ(f.Current(), 2u);
  EXPECT_EQ(BarRow(f), 1);
  EXPECT_EQ(f.Text(kListTop + 1, 11, 14), "Beta");
  EXPECT_EQ(f.Text(kListTop + 2, 11, 15), "Gamma");
  EXPECT_EQ(f.Text(1, 56, 78), "   Lor Page (Text file)");
  EXPECT_EQ(f.Text(1, 1, 3), "ESC");

  f.backend.PushKey(Keys::kAltE);
  ASSERT_FALSE(f.RunLoop());
  EXPECT_EQ(f.Log("logedit"), f.dir / "docs/page.txt" + "\n");
  EXPECT_EQ(BarRow(f), 1);

  // A program runs without an existence test and without a description.
  f.backend.PushKeys({Keys::kDown, Keys::kEnter, Keys::kAltE});
  ASSERT_FALSE(f.RunLoop());
  EXPECT_EQ(f.Log("logprog"), "\n");
  EXPECT_EQ(f.Log("logedit"), f.dir / "docs/page.txt" + "\n");  // Alt E: pages only
  EXPECT_EQ(BarRow(f), 2);
  EXPECT_EQ(f.MessageShown(), "");
}

TEST(BrowserOpen, WithTempSetTheBrowserHandsOffAtTheHighlightedEntry) {
  LorTest::TempDir temp;
  Rig f(LorTest::WithEnv({{"VIEWER", "logview %f"}, {"TEMP", temp.path()}}));
  f.LoggingScript("logview");
  f.dir.Write("t2/page.txt", "text");
  WriteChain(f, 1);
  f.Database("t1.lor", {MakeEntry("One", "", "x.txt"), MakeEntry("Two", "", "t2\\page.txt")});
  f.LoadSettings();
  f.SetUpBrowserScreen();
  f.backend.PushKeys({Keys::kEnter, Keys::kDown, Keys::kEnter});
  EXPECT_EQ(LorTest::ExitCodeOf([&] { f.RunLoop(); }), 255) << "a hand-off";
  EXPECT_EQ(f.Log("logview"), "");  // the caller runs it
  const std::string history = temp.Read("lor.hst");
  ASSERT_EQ(history.size(), 2714u);
  EXPECT_EQ(history[0], 1);              // depth
  EXPECT_EQ(history[2 + 258 + 250], 2);  // level 1: current record
  EXPECT_EQ(history[2 + 258 + 254], 1);  // level 1: first shown record
  EXPECT_NE(temp.Read("lor.bat").find("logview C:\\t2\\page.txt"), std::string::npos);
  EXPECT_FALSE(f.con.FullScreen());
}

// A command that cannot start, or ends with a failure, is told in the message
// box once the screen stands again; one that succeeds says nothing.
TEST(BrowserOpen, ACommandThatCannotStartOrFailsIsToldInTheMessageBox) {
  struct Row {
    std::string viewer;
    std::string message;
  };
  const Row rows[] = {
      {"nosuch %f", "Cannot run nosuch: not found"},
      {"Read %f", "Cannot run Read: not found"},  // no read beside lor19
      {"fails %f", "Command ended with exit code 3"},
      {"logview %f", ""},
  };
  for (const Row& r : rows) {
    Rig f(LorTest::WithEnv({{"VIEWER", r.viewer}, {"PATH", "/usr/bin:/bin"}}));
    f.LoggingScript("logview");
    const std::string fails = f.dir.Write("fails", "#!/bin/sh\nexit 3\n");
    ::chmod(fails.c_str(), 0755);
    f.dir.Write("page.txt", "text");
    f.Database("lor.ini", {MakeEntry("Page", "A page", "page.txt")});
    f.LoadSettings();
    f.SetUpBrowserScreen();
    f.backend.PushKey(Keys::kEnter);
    ASSERT_FALSE(f.RunLoop());
    EXPECT_EQ(f.MessageShown(), r.message) << r.viewer;
    // the box stands over the rebuilt list, with the bar where it was
    EXPECT_TRUE(f.con.FullScreen()) << r.viewer;
    EXPECT_EQ(f.Text(kListTop, 11, 14), "Page") << r.viewer;
    EXPECT_EQ(BarRow(f), 0) << r.viewer;
    // any key closes it, and the browser goes on
    f.backend.PushKey(' ');
    ASSERT_FALSE(f.RunLoop());
    EXPECT_EQ(f.MessageShown(), "") << r.viewer;
  }
}

// After a hand-off the caller ran the command; the resumed browser tells how
// it ended, once, over the screen it was run from.
TEST(BrowserOpen, TheResumedBrowserTellsHowTheHandedOverCommandEnded) {
  struct Row {
    bool history;
    std::string outcome;
    std::string shown;
  };
  const Row rows[] = {
      {true, "Command ended with exit code 2", "Command ended with exit code 2"},
      {true, "Cannot run l\u00e9ss: not found", "Cannot run l\x82ss: not found"},
      {false, "Command ended with exit code 2", ""},  // a fresh start has nothing to tell
  };
  for (const Row& r : rows) {
    LorTest::TempDir temp;
    Rig f(LorTest::WithEnv(
        {{"TEMP", temp.path()}, {"LANG", "C.UTF-8"}, {Dos::kOutcomeVariable, r.outcome}}));
    f.Database("lor.ini", LorTest::NumberedEntries(3));
    if (r.history) {
      std::string history(2714, '\0');
      history[2 + 250] = 2;  // the root, on its second entry
      history[2 + 254] = 1;
      const std::string root = "C:\\lor.ini";
      history.replace(2 + 122, root.size(), root);
      history[2712] = 1;
      temp.Write("lor.hst", history);
    }
    f.LoadSettings();
    f.SetUpBrowserScreen();
    ASSERT_FALSE(f.RunLoop());
    EXPECT_EQ(f.MessageShown(), r.shown) << r.outcome;
    EXPECT_EQ(BarRow(f), r.history ? 1 : 0) << r.outcome;
    f.backend.PushKey(' ');
    ASSERT_FALSE(f.RunLoop());
    EXPECT_EQ(f.MessageShown(), "") << r.outcome;
  }
}

// Alt X leaves the browser where it stands; the next browser run of the same
// start opens there.
TEST(BrowserRuns, AltXAtDepthThreeAndALaterRunStartsThere) {
  Rig f(LorTest::WithArgs({"-i", "-i"}));
  WriteChain(f, 4);
  f.backend.PushKeys({Keys::kEnter, Keys::kEnter, Keys::kEnter, Keys::kAltX});
  EXPECT_THROW(Lor19::Start(f.app), Tui::ScriptExhausted);
  EXPECT_EQ(f.Depth(), 3);
  EXPECT_EQ(TitleShown(f, 4), " T3 ");
  EXPECT_EQ(f.Text(kListTop, 11, 12), "T4");
}

// A window of another height (kept by a hand-off in a larger terminal) is
// fitted to the 16 rows: the bar stays, the window moves only as far as it
// must.
TEST(BrowserRuns, AWindowOfAnotherHeightIsFittedAndAnUnsoundOneStartsAgain) {
  struct Case {
    std::uint32_t count, current, first;
    bool reset;
    std::uint32_t fittedFirst = 0;  // when not reset and moved
  };
  const Case cases[] = {
      {40, 40, 25, false},     {40, 41, 26, true}, {40, 30, 26, false, 25},  // past the last page
      {40, 40, 10, false, 25}, {10, 10, 1, false}, {10, 11, 1, true},
      {40, 20, 3, false, 5},  // bar below the window
      {40, 3, 5, true},        {40, 0, 1, true},   {0, 1, 1, true},
  };
  for (const Case& c : cases) {
    Rig f;
    f.Database("lor.ini", LorTest::NumberedEntries(static_cast<int>(c.count)));
    f.LoadSettings();
    f.app.st.path.levels[0].current.Set(c.current);
    f.app.st.path.levels[0].first.Set(c.first);
    f.SetUpBrowserScreen();
    ASSERT_FALSE(f.RunLoop());
    const std::string row =
        std::to_string(c.count) + "/" + std::to_string(c.current) + "/" + std::to_string(c.first);
    EXPECT_EQ(f.Current(), c.reset ? 1u : c.current) << row;
    EXPECT_EQ(f.First(), c.reset ? 1u : c.fittedFirst ? c.fittedFirst : c.first) << row;
    if (c.count > 0) {
      EXPECT_EQ(BarRow(f), static_cast<int>(f.Current() - f.First())) << row;
    }
  }
}

// The same on a larger screen: a window kept at 80 x 25 (16 rows) is fitted to
// the 31 rows of 120 x 40, the bar on the same entry.
TEST(BrowserRuns, AWindowKeptAt80x25IsFittedToALargerScreen) {
  struct Case {
    std::uint32_t current, first, fittedFirst;
  };
  const Case cases[] = {{200, 185, 170}, {30, 25, 25}, {180, 170, 170}, {186, 185, 170}};
  for (const Case& c : cases) {
    Rig f(LorTest::RigOptions().Size(120, 40));
    f.Database("lor.ini", LorTest::NumberedEntries(200));
    f.LoadSettings();
    f.app.st.path.levels[0].current.Set(c.current);
    f.app.st.path.levels[0].first.Set(c.first);
    f.SetUpBrowserScreen();
    ASSERT_FALSE(f.RunLoop());
    const std::string row = std::to_string(c.current) + "/" + std::to_string(c.first);
    EXPECT_EQ(f.Current(), c.current) << row;
    EXPECT_EQ(f.First(), c.fittedFirst) << row;
    const int barRow = kListTop + static_cast<int>(c.current - c.fittedFirst);
    EXPECT_TRUE(f.AllAttr(barRow, 10, 69, f.attr.highlight)) << row;
    EXPECT_TRUE(f.AllAttr(barRow, 70, 109, f.attr.list)) << row;
  }
}

}  // namespace

namespace {

// The Type a new entry starts with in the form that Insert opens.
class InsertType : public ::testing::Test {
 protected:
  void SetUp() override {
    f.Database("lor.ini", {MakeEntry("Help", "d", "h.hlp", LorLib::kWindowsHelp),
                           MakeEntry("Sub", "d", "sub.lor", LorLib::kTopic)});
    f.Database("sub.lor", {MakeEntry("Help", "d", "h.hlp", LorLib::kWindowsHelp),
                           MakeEntry("Inner", "d", "inner.lor", LorLib::kTopic)});
    f.LoadSettings();
    f.SetUpBrowserScreen();
  }
  // The form's type label: a row below the key bar holding the label.
  bool FormShows(std::uint16_t type) {
    const std::string label(Browser::TypeLabel(type));
    for (int r = 2; r < Tui::kScreenRows; ++r) {
      if (f.Text(r).find(label) != std::string::npos) return true;
    }
    return false;
  }
  Rig f;
};

TEST_F(InsertType, TopicAtTheRoot) {
  f.backend.PushKey(Keys::kIns);  // the bar is on a Windows Help entry
  ASSERT_FALSE(f.RunLoop());
  EXPECT_TRUE(FormShows(LorLib::kTopic));
}

TEST_F(InsertType, DeeperTheTypeOfTheEntryLastRead) {
  f.backend.PushKeys({Keys::kDown, Keys::kEnter, Keys::kIns});
  ASSERT_FALSE(f.RunLoop());
  EXPECT_TRUE(FormShows(LorLib::kWindowsHelp));
}

TEST_F(InsertType, DeeperATopicBecomesALorPage) {
  f.backend.PushKeys({Keys::kDown, Keys::kEnter, Keys::kDown, Keys::kIns});
  ASSERT_FALSE(f.RunLoop());
  EXPECT_TRUE(FormShows(LorLib::kLorPage));
}

TEST_F(InsertType, TheTypeChosenInAFormNotAccepted) {
  // Windows Help, one step on to Program, Esc: "Item NOT Added", closed by a key.
  f.backend.PushKeys(
      {Keys::kDown, Keys::kEnter, Keys::kIns, Keys::kAltT, Keys::kEsc, ' ', Keys::kIns});
  ASSERT_FALSE(f.RunLoop());
  EXPECT_TRUE(FormShows(LorLib::kProgram));
}

TEST_F(InsertType, TopicWhenTheRunStartedOnAnEmptyLevel) {
  Lor19::TopicLevel& level = f.app.st.path.levels[1];
  level.topic = MakeEntry("Empty", "", "none.lor", LorLib::kTopic);
  level.databaseFileName.Assign("C:\\none.lor");
  level.current.Set(1);
  level.first.Set(1);
  f.app.st.path.depth = 1;
  f.backend.PushKey(Keys::kIns);
  ASSERT_FALSE(f.RunLoop());
  EXPECT_TRUE(FormShows(LorLib::kTopic));
}

}  // namespace
