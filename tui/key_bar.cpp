/*
 * Finds each zone's columns once, in the constructor, by searching the text the markup shows;
 * lookups and lighting then use those spans. Zone numbers are span indexes plus one, leaving 0 for
 * none. Span columns count from the bar's first cell, wherever the bar stands.
 */
#include "tui/key_bar.h"

#include <cassert>

namespace IOLib {

KeyBar::KeyBar(std::string_view markup, std::span<const Zone> zones, Place place)
    : markup_(markup), place_(place) {
  const std::string shown = MarkupText(markup);
  std::size_t from = 0;
  for (const Zone& zone : zones) {
    const std::size_t at = shown.find(zone.text, from);
    assert(at != std::string::npos && !zone.text.empty());
    // With asserts compiled out, a text not found is skipped and later zones number one lower.
    if (at == std::string::npos || zone.text.empty()) continue;
    from = at + zone.text.size();
    // One byte is one cell, so four characters found at 10 span columns 10 to 13.
    spans_.push_back({static_cast<int>(at), static_cast<int>(from) - 1, zone.key});
  }
}

int KeyBar::ZoneAt(int column) const {
  for (std::size_t i = 0; i < spans_.size(); ++i) {
    if (column >= spans_[i].first && column <= spans_[i].last) return static_cast<int>(i) + 1;
  }
  return 0;
}

int KeyBar::ZoneOfKey(int key) const {
  for (std::size_t i = 0; i < spans_.size(); ++i) {
    if (spans_[i].key == key) return static_cast<int>(i) + 1;
  }
  return 0;
}

int KeyBar::Key(int zone) const {
  assert(zone >= 1 && zone <= ZoneCount());
  return spans_[static_cast<std::size_t>(zone - 1)].key;
}

void KeyBar::Draw(Toolkit& tk, std::uint8_t normal, std::uint8_t hot) const {
  tk.con.GotoXY(place_.window, place_.column, place_.row);
  tk.WriteMarkup(place_.window, markup_, normal, hot);
}

void KeyBar::Light(Tui::Console& con, int zone, std::uint8_t attr) const {
  if (zone < 1 || zone > ZoneCount()) return;
  const Span& s = spans_[static_cast<std::size_t>(zone - 1)];
  con.SetAttr(place_.window, place_.row, place_.column + s.first, place_.column + s.last, attr);
}

int KeyBar::ZoneUnder(const Tui::Console& con, int screenColumn, int screenRow) const {
  if (screenRow != con.WindowTop(place_.window) + place_.row) return 0;
  // Window left 5 and bar column 2 turn screen column 10 into bar column 3.
  return ZoneAt(screenColumn - con.WindowLeft(place_.window) - place_.column);
}

}  // namespace IOLib
