// The key bar: zones found from their text in the shown line, the zone at
// each column (gaps and edges included), and the bar drawn, lit and hit at
// places that move it about the screen.
#include "tui/key_bar.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/screen_check.h"
#include "tui/keys.h"
#include "tui/memory_backend.h"

namespace {

using LorTest::CellsAre;
using Zone = IOLib::KeyBar::Zone;

struct ZoneCase {
  std::string name;
  std::string markup;
  std::vector<Zone> zones;
  // The zone at each column of the bar from column 0, '.' for none; every
  // column before 0 and after the last given has none.
  std::string map;
};

TEST(KeyBar, ZonesComeFromTheirText) {
  const ZoneCase cases[] = {
      {"the browser's bar, the colon after BACKSPACE in no zone",
       " {ESC}, {BACKSPACE} : E@xit  {F1} : @Help  {/}, {F3} : Find ",
       {{" ESC, BACKSPACE ", Keys::kEsc},
        {" Exit ", Keys::kAltX},
        {" F1 : Help ", Keys::kF1},
        {" /, F3 : Find ", Keys::kF3}},
       "1111111111111111.222222333333333334444444444444"
       "4"},
      {"the form's bar, zones edge to edge",
       " @N : Name  @F : File  @D : Desc  @T : Type  {ESC} : Abort  {Enter} : Done ",
       {{" N : Name ", Keys::kAltN},
        {" F : File ", Keys::kAltF},
        {" D : Desc ", Keys::kAltD},
        {" T : Type ", Keys::kAltT},
        {" ESC : Abort ", Keys::kEsc},
        {" Enter : Done ", Keys::kEnter}},
       "111111111122222222223333333333444444444455555555555556666666666666"
       "6"},
      {"the same text twice: each found after the zone before",
       " @Go  @Go ",
       {{" Go ", 'A'}, {" Go ", 'B'}},
       "11112222"},
      {"a colour code takes no cell, a tab its blanks",
       "\x8E{F1}\tHelp  ",
       {{"F1", Keys::kF1}, {"Help", Keys::kAltH}},
       "11......2222.."},
      {"a gap before the first zone and after the last", "  @Quit  ", {{"Quit", 'Q'}}, "..1111.."},
  };
  for (const ZoneCase& c : cases) {
    SCOPED_TRACE(c.name);
    const IOLib::KeyBar bar(c.markup, c.zones, {});
    ASSERT_EQ(bar.ZoneCount(), static_cast<int>(c.zones.size()));
    EXPECT_EQ(bar.ZoneAt(-1), 0);
    for (int col = 0; col < static_cast<int>(c.map.size()); ++col) {
      const int want = c.map[static_cast<std::size_t>(col)] == '.'
                           ? 0
                           : c.map[static_cast<std::size_t>(col)] - '0';
      EXPECT_EQ(bar.ZoneAt(col), want) << "column " << col;
    }
    EXPECT_EQ(bar.ZoneAt(static_cast<int>(c.map.size())), 0) << "the column after the map";
    EXPECT_EQ(bar.ZoneAt(80), 0);
    for (int z = 1; z <= bar.ZoneCount(); ++z) {
      EXPECT_EQ(bar.Key(z), c.zones[static_cast<std::size_t>(z - 1)].key) << "zone " << z;
    }
  }
}

TEST(KeyBar, ZoneOfAKeyIsTheFirstThatGivesIt) {
  const Zone zones[] = {{" Go ", 'A'}, {" Go ", 'B'}, {" Again ", 'A'}};
  const IOLib::KeyBar bar(" @Go  @Go  @Again ", zones, {});
  EXPECT_EQ(bar.ZoneOfKey('A'), 1);
  EXPECT_EQ(bar.ZoneOfKey('B'), 2);
  EXPECT_EQ(bar.ZoneOfKey('C'), 0);
}

// The bar drawn in a window at a place of it: where it shows, which zone each
// screen cell gives, and each zone lit alone.
struct PlaceCase {
  std::string name;
  int windowLeft, windowTop;
  IOLib::KeyBar::Place place;  // its window is set by the test
};

TEST(KeyBar, DrawsLightsAndAnswersWhereverItIsPlaced) {
  constexpr std::uint8_t kNormal = 0x70, kHot = 0x74, kLit = 0x1F, kBlank = 0x07;
  constexpr std::string_view kMarkup = " @Y : Yes  @N : No ";
  constexpr std::string_view kShown = " Y : Yes  N : No ";
  const Zone zones[] = {{" Y : Yes ", 'Y'}, {" N : No ", 'N'}};
  const LorTest::AttrLegend legend = {{'n', kNormal}, {'k', kHot}, {'p', kLit}, {'.', kBlank}};
  const PlaceCase cases[] = {
      {"the top left of the screen", 0, 0, {0, 0, 0}},
      {"a header's second row", 0, 0, {0, 0, 1}},
      {"a dialog's top edge from its third column", 29, 10, {0, 2, 0}},
      {"near the right edge, low down", 60, 20, {0, 1, 3}},
  };
  for (const PlaceCase& c : cases) {
    SCOPED_TRACE(c.name);
    Tui::MemoryBackend backend;
    Tui::Console con{backend};
    IOLib::Toolkit tk{con};
    const Tui::Window w = con.OpenWindow(c.windowLeft, c.windowTop, 20, 5, kBlank, false);
    IOLib::KeyBar::Place place = c.place;
    place.window = w;
    const IOLib::KeyBar bar(kMarkup, zones, place);
    const int left = c.windowLeft + place.column, row = c.windowTop + place.row;

    bar.Draw(tk, kNormal, kHot);
    // The bar and the blank cell on either side that it leaves alone.
    const std::string drawn = "nknnnnnnnnknnnnnn";
    if (left > 0) {
      EXPECT_TRUE(CellsAre(con.Screen(), left - 1, row, " ", ".", legend));
    }
    EXPECT_TRUE(CellsAre(con.Screen(), left, row, kShown, drawn, legend));

    const std::string hits = "11111111122222222";
    for (int col = left - 1; col <= left + static_cast<int>(kShown.size()); ++col) {
      const int at = col - left;
      const int want = at >= 0 && at < static_cast<int>(hits.size())
                           ? hits[static_cast<std::size_t>(at)] - '0'
                           : 0;
      EXPECT_EQ(bar.ZoneUnder(con, col, row), want) << "screen column " << col;
      EXPECT_EQ(bar.ZoneUnder(con, col, row - 1), 0) << "the row above, column " << col;
      EXPECT_EQ(bar.ZoneUnder(con, col, row + 1), 0) << "the row below, column " << col;
    }

    const std::string lit[] = {
        "ppppppppp"
        "nknnnnnn",
        "nknnnnnnn"
        "pppppppp"};
    for (int z = 1; z <= 2; ++z) {
      bar.Draw(tk, kNormal, kHot);
      bar.Light(con, z, kLit);
      EXPECT_TRUE(CellsAre(con.Screen(), left, row, kShown, lit[z - 1], legend)) << "zone " << z;
    }
    bar.Draw(tk, kNormal, kHot);
    bar.Light(con, 0, kLit);
    EXPECT_TRUE(CellsAre(con.Screen(), left, row, kShown, drawn, legend)) << "zone 0";
  }
}

}  // namespace
