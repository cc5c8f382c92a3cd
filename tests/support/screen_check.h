// Checking screen cells, characters and attributes together: runs of cells,
// and whole screens given as pictures, with failures that show what was
// expected beside what is on the screen.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tui/console.h"

namespace LorTest {

// One letter of an attribute pattern and the attribute it stands for.
using AttrLegend = std::initializer_list<std::pair<char, std::uint8_t>>;

// The cells of `row` from `col` on hold `text` (code page 437 bytes), and
// cell i has the attribute that `pattern[i]` stands for in `legend`. A pattern
// of one letter applies to every cell. A blank in `pattern` leaves that cell's
// attribute unchecked.
testing::AssertionResult CellsAre(const Tui::Frame& frame, int col, int row, std::string_view text,
                                  std::string_view pattern, AttrLegend legend);

// Same, with every cell in one attribute.
testing::AssertionResult CellsAre(const Tui::Frame& frame, int col, int row, std::string_view text,
                                  std::uint8_t attr);

// The cell holds ch in attr.
testing::AssertionResult CellIs(const Tui::Frame& frame, int col, int row, char ch,
                                std::uint8_t attr);

// The whole screen as text and attributes, for a failure message.
std::string ScreenDump(const Tui::Frame& frame);

// Characters of a row from column from to column to (code page 437 bytes;
// blanks as blanks).
std::string RowBytes(const Tui::Frame& frame, int row, int from, int to);
// true when every cell of the row from..to has the attribute.
bool AllAttr(const Tui::Frame& frame, int row, int from, int to, std::uint8_t attr);
// The message an open message box shows: the cells of row 12 in the panel
// attribute, without the blanks around it, or "".
std::string MessageIn(const Tui::Frame& frame, std::uint8_t panel);

// --- whole screens as pictures

// Letters of an attribute map and the attributes they stand for.
using Legend = std::vector<std::pair<char, std::uint8_t>>;

// A whole screen as a test expects it: 25 lines of 80 characters, written as
// the terminal shows the code page 437 glyphs ("┌─┐", "↑", "░"), and an
// attribute map of 25 lines of 80 letters, each cell's letter standing for the
// attribute its legend gives it. kAnyChar in the text ("…", which code page
// 437 lacks) leaves a cell's character unchecked (a clock that runs with the
// polls of a test), kAnyAttr in the map its attribute (the pointer's cell,
// whose colours the console's own tests check).
inline constexpr char32_t kAnyChar = U'\u2026';
inline constexpr char kAnyAttr = '*';
struct Picture {
  std::vector<std::string_view> text;
  std::vector<std::string_view> attrs;
};

// The frame is the picture, cell by cell. A failure shows the expected and the
// actual screen side by side, the text and then the attribute map (letters
// from the legend, "?" for an attribute outside it), with ">" in front of each
// row that differs and "^" under each differing cell.
testing::AssertionResult ScreenIs(const Tui::Frame& frame, const Picture& want,
                                  const Legend& legend);

// The frame is the picture kept in tests/golden/NAME.txt: its rows of text,
// then its rows of attribute letters. With LOR_UPDATE_GOLDEN set in the
// environment the file is written from the frame instead (letters of the
// legend, the first that stands for each attribute), to be read and checked
// by eye before it is kept.
testing::AssertionResult ScreenIsGolden(const Tui::Frame& frame, const std::string& name,
                                        const Legend& legend);

}  // namespace LorTest
