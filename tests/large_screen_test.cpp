// The screens of a terminal larger than 80 x 25, each against its golden
// picture (tests/golden/), in the default and the alternative scheme and in
// monochrome: the browser over a topic of 200 entries, and over it the help
// page, the entry form and the row menu, which keep their 80 x 25 sizes and
// stand centred (the menu at the click), and the find box, which grows with
// the list.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/attribute_legend.h"
#include "tests/support/database.h"
#include "tests/support/rig.h"
#include "tests/support/screen_check.h"
#include "tui/keys.h"

namespace {

struct Scheme {
  const char* name;
  bool colour;
  Lor19::ColourScheme scheme;
};
// The default scheme last: LOR_UPDATE_GOLDEN writes its letters, which tell
// the entries of the attribute table apart where monochrome cannot.
const Scheme kSchemes[] = {
    {"alternative", true, Lor19::ColourScheme::kAlternative},
    {"monochrome", false, Lor19::ColourScheme::kDefault},
    {"default", true, Lor19::ColourScheme::kDefault},
};

struct Size {
  int cols, rows;
};
const Size kSizes[] = {{120, 40}, {200, 60}};

struct Screen {
  const char* name;
  // What brings the screen up over the browser, which stands on entry 35 of
  // 200 (a page down and three rows down at any size), or nothing.
  enum Kind { kBrowser, kHelp, kForm, kMenu, kFind } kind;
};
const Screen kScreens[] = {
    {"browser", Screen::kBrowser}, {"help", Screen::kHelp}, {"form", Screen::kForm},
    {"menu", Screen::kMenu},       {"find", Screen::kFind},
};

std::string SizeName(const Size& size) {
  return std::to_string(size.cols) + "x" + std::to_string(size.rows);
}

TEST(LargeScreens, EachScreenIsItsGoldenPictureInEveryScheme) {
  for (const Size& size : kSizes) {
    for (const Screen& screen : kScreens) {
      for (const Scheme& scheme : kSchemes) {
        const std::string what =
            std::string(screen.name) + " at " + SizeName(size) + ", " + scheme.name;
        LorTest::Rig f(
            LorTest::RigOptions().Mouse().Colour(scheme.colour).Size(size.cols, size.rows));
        f.backend.autoAdvance = 0;
        f.backend.SetTime(13, 5, 7, 20);
        f.app.screen.colourScheme = scheme.scheme;
        // Programs, whose File column shows the command line as stored (a
        // path would name the test's own temporary directory); the one
        // under the bar is too long for the column at 120 x 40.
        std::vector<LorLib::Entry> entries = LorTest::NumberedEntries(200);
        for (LorLib::Entry& e : entries) {
          e = LorTest::MakeEntry(e.name.View(), e.description.View(),
                                 "prog --page " + std::string(e.name.View()), LorLib::kProgram);
        }
        // A Description of the full 40 characters.
        entries[34] = LorTest::MakeEntry("E35", std::string(40, 'd'),
                                         "prog --with-a-long-list-of-options --for-E35 page",
                                         LorLib::kProgram);
        f.Database("lor.ini", entries);
        f.LoadSettings();
        f.SetUpBrowserScreen();
        f.backend.PushKeys({Keys::kHome, Keys::kPgDn, Keys::kDown, Keys::kDown, Keys::kDown});
        ASSERT_FALSE(f.RunLoop()) << what;
        switch (screen.kind) {
          case Screen::kBrowser:
            break;
          case Screen::kHelp:
            f.backend.PushKey(Keys::kF1);
            break;
          case Screen::kForm:
            f.backend.PushKey(Keys::kAltA);
            break;
          case Screen::kMenu:
            f.backend.PushMouse(0, 40, 12);
            f.backend.PushMouse(2, 40, 12);
            break;
          case Screen::kFind:
            f.backend.PushKeys({'/', 'E', '1'});
            break;
        }
        ASSERT_FALSE(f.RunLoop()) << what;
        // The pointer is left off the picture: the console's own tests
        // check how it shows.
        const std::string golden = std::string(screen.name) + "_" + SizeName(size);
        EXPECT_TRUE(LorTest::ScreenIsGolden(f.con.Screen(), golden,
                                            LorTest::AttributeLegend(f.app.screen.attr)))
            << what;
      }
    }
  }
}

// The dialogs' mouse zones stand where the dialogs are drawn: at 120 x 40
// the 80 x 25 area is centred 20 columns right and 7 rows down.
TEST(LargeScreens, TheDialogsMouseZonesMoveWithThem) {
  LorTest::Rig f(LorTest::RigOptions().Mouse().Size(120, 40));
  f.Database("lor.ini", LorTest::NumberedEntries(200));
  f.LoadSettings();
  f.SetUpBrowserScreen();
  // The delete dialog's Yes zone (its row 0 from column 2; the dialog at
  // 29 + 20, 10 + 7).
  // The list's reading of the key reads the pointer twice (its pass, then
  // the wait for no button down), and the dialog notes it once more before
  // its own passes.
  f.backend.PushKey(Keys::kDel);
  for (int i = 0; i < 3; ++i) f.backend.PushMouse(0, 53, 17);
  f.backend.PushClick(53, 17);
  ASSERT_FALSE(f.RunLoop());
  EXPECT_EQ(f.Text(5, 11, 13), "E02");
  // The form's Abort zone on its top edge (the form at 6 + 20, 6 + 7): the
  // form closes unchanged and says so.
  f.backend.PushKey(Keys::kAltA);
  for (int i = 0; i < 3; ++i) f.backend.PushMouse(0, 70, 13);
  f.backend.PushClick(70, 13);
  ASSERT_FALSE(f.RunLoop());
  EXPECT_NE(f.Text(19, 0, 119).find("Item NOT Altered"), std::string::npos) << f.Text(19, 0, 119);
}

}  // namespace
