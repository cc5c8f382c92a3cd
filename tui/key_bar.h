// A key bar: one line of markup that names keys, and the mouse zones over it,
// each found from its own text. The bar draws itself at its place in a window,
// lights a zone (under the pointer, or for a key pressed) and tells which zone
// a cell is in, so no caller counts columns.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tui/console.h"
#include "tui/iolib.h"

namespace IOLib {

class KeyBar {
 public:
  // A zone: its text as the bar shows it (the markup's codes left out, its
  // blanks kept, since they light with it), and the key a click on it gives.
  struct Zone {
    std::string_view text;
    int key;
  };
  // Where the bar's first cell stands: a column and row of a window.
  struct Place {
    Tui::Window window = 0;
    int column = 0;
    int row = 0;
  };

  // Each zone's text is looked for in the shown line after the zone before
  // it, so zones come in the bar's order; a text that is not there is a fault
  // of the caller's table.
  KeyBar(std::string_view markup, std::span<const Zone> zones, Place place);

  // --- without a screen
  int ZoneCount() const { return static_cast<int>(spans_.size()); }
  // The zone (1 .. ZoneCount()) holding a column of the bar (0 its first
  // cell); 0 for a gap between zones or a column off them.
  int ZoneAt(int column) const;
  // The first zone whose key is key; 0 for none.
  int ZoneOfKey(int key) const;
  // The key a click on zone gives (1 .. ZoneCount()).
  int Key(int zone) const;

  // --- on the console
  // The markup at the bar's place; the rest of its row is the caller's.
  void Draw(Toolkit& tk, std::uint8_t normal, std::uint8_t hot) const;
  // Gives zone's cells the attribute, their characters kept; zone 0 lights nothing.
  void Light(Tui::Console& con, int zone, std::uint8_t attr) const;
  // The zone under a screen cell (the pointer's); 0 for none.
  int ZoneUnder(const Tui::Console& con, int screenColumn, int screenRow) const;

 private:
  struct Span {
    int first, last;  // columns of the bar
    int key;
  };
  std::string markup_;
  std::vector<Span> spans_;
  Place place_;
};

}  // namespace IOLib
