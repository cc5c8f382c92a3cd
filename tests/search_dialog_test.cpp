// The search dialog that an option without a search string brings up, run
// through the program's start on the in-memory console.
#include "entries/search_dialog.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/database.h"
#include "tests/support/rig.h"
#include "tui/keys.h"

namespace {

using LorTest::MakeEntry;
using LorTest::Rig;

// How a run ended: with an exit code, or still waiting for input when the script ran out. In the
// second case code stays -1.
struct Started {
  int code = -1;
  bool exhausted = false;
};

// Running out of keys is an expected end here. The exception leaves the program in the middle of
// its wait, with the dialog still on screen for the test to examine.
Started Start(Rig& f) {
  Started s;
  try {
    s.code = f.Start();
  } catch (const Tui::ScriptExhausted&) {
    s.exhausted = true;
  }
  return s;
}

TEST(SearchDialog, ShowsTheModesTitleAndAFortyCharacterField) {
  struct Case {
    const char* option;
    const char* title;
  };
  const Case cases[] = {{"-f", "Search By Keyword"},
                        {"-k", "Search By Description"},
                        {"-s", "Search For Entry To View"},
                        {"-e", "Search For Entry To Edit"},
                        {"-t", "Search For Topic"}};
  for (const Case& c : cases) {
    Rig f(LorTest::WithArgs({c.option}));
    f.Database("lor.ini", {});
    // No Enter follows, so the run stops with the field open and the text in it.
    f.backend.PushText("abc");
    ASSERT_TRUE(Start(f).exhausted) << c.option;
    const std::string title = c.title;
    const int end = static_cast<int>(title.size());
    // Text and AllAttr take the row first, but Char below takes the column first. Both end columns
    // are included: a 17-letter title fills columns 1 to 17 and is read from 0 to 18.
    EXPECT_EQ(f.Text(1, 0, end + 1), " " + title + " ") << c.option;
    EXPECT_TRUE(f.AllAttr(1, 1, end, f.attr.keyBar)) << c.option;
    // The dialog: frame at column 17, row 11, 46 x 5, titled on its box.
    EXPECT_EQ(f.Text(12, 21, 32), " Search For ") << c.option;
    EXPECT_EQ(f.Char(17, 11), 0xDA) << c.option;
    EXPECT_EQ(f.Char(62, 15), 0xD9) << c.option;
    // The field: 40 cells from column 20 of row 13, the cursor after the text.
    EXPECT_EQ(f.Text(13, 20, 59), "abc" + std::string(37, ' ')) << c.option;
    EXPECT_TRUE(f.AllAttr(13, 20, 59, f.attr.list)) << c.option;
    // The field starts at column 20 and three letters were typed, so 20 + 3 = 23.
    EXPECT_EQ(f.con.CursorCol(), 23) << c.option;
    EXPECT_EQ(f.con.CursorRow(), 13) << c.option;
  }
}

TEST(SearchDialog, TheTypedStringIsSearchedAndTheScreenTakenDown) {
  Rig f(LorTest::WithArgs({"-k"}));
  std::string out;
  f.host.CaptureOutput(&out);
  f.Database("lor.ini", {MakeEntry("Intro", "Getting started", "intro.txt")});
  f.backend.PushText("started");
  f.backend.PushKey(Keys::kEnter);
  const Started s = Start(f);
  EXPECT_EQ(s.code, 0);
  EXPECT_NE(out.find("Intro"), std::string::npos) << out;
  // Full-screen mode must be off at the end, so that the listing is left on the ordinary screen.
  EXPECT_FALSE(f.con.FullScreen());
}

TEST(SearchDialog, TheFieldHoldsFortyCharacters) {
  Rig f(LorTest::WithArgs({"-k"}));
  std::string out;
  f.host.CaptureOutput(&out);
  f.Database("lor.ini", {MakeEntry("Intro", "Getting started", "intro.txt")});
  // These are 44 characters: the b is the 40th and fits, while cdef is ignored and Enter still
  // ends the input.
  f.backend.PushText(std::string(39, 'a') + "bcdef");
  f.backend.PushKey(Keys::kEnter);
  EXPECT_EQ(Start(f).code, 0);
  // As typed (not upper-cased), cut at the field.
  EXPECT_EQ(out, "No entry matching " + std::string(39, 'a') + "b found\n");
}

TEST(SearchDialog, NoStringGivenEndsTheProgramWithCodeOne) {
  {
    Rig f(LorTest::WithArgs({"-f"}));
    f.Database("lor.ini", {});
    f.backend.PushText("  ");  // blanks are no word
    f.backend.PushKey(Keys::kEnter);
    // The message is waiting for a key the script does not have, which keeps it on screen to be
    // read.
    ASSERT_TRUE(Start(f).exhausted);
    EXPECT_EQ(f.MessageShown(), "No Search String Given");
  }
  {
    Rig f(LorTest::WithArgs({"-f"}));
    std::string out;
    f.host.CaptureOutput(&out);
    f.Database("lor.ini", {});
    f.backend.PushText("x");
    // Esc discards the typed x, so no search runs and nothing is printed.
    f.backend.PushKeys({Keys::kEsc, Keys::kEnter, Keys::kEnter});
    EXPECT_EQ(Start(f).code, 1);
    EXPECT_EQ(out, "");
    EXPECT_FALSE(f.con.FullScreen());
    EXPECT_EQ(f.con.OpenWindowCount(), 0);
  }
}

}  // namespace
