// Checking runs of screen cells, characters and attributes together, with a
// failure that shows the expected and actual run and the whole screen.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <utility>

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

}  // namespace LorTest
