// The letters that screen pictures use for the attribute table's entries, so
// one picture holds in every colour scheme, each with the legend of its own
// table.
#pragma once

#include <cstdint>

#include "core/screen_state.h"
#include "tests/support/screen_check.h"

namespace LorTest {

// The shadow under raised windows: black on black in every scheme.
inline constexpr std::uint8_t kShadow = 0x00;

// g background, . shadow, l list, d/b frame dark/bright, h highlight,
// p panel, B/D panel bright/dark, k key bar, K its hot keys, m the dimmed key
// bar, x a disabled item, r a key being pressed.
Legend AttributeLegend(const Lor19::Attributes& a);

}  // namespace LorTest
