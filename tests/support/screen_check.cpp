#include "tests/support/screen_check.h"

#include <cstdio>
#include <string>
#include <vector>

namespace LorTest {

namespace {

std::string Hex(std::uint8_t a) {
  char buf[4];
  std::snprintf(buf, sizeof buf, "%02X", a);
  return buf;
}

std::string Glyphs(std::string_view bytes) {
  std::string out;
  for (unsigned char b : bytes) {
    char32_t u = Tui::kCp437ToUnicode[b];
    if (b < 0x20) u = U'\u00B7';  // control bytes show as a middle dot
    Tui::AppendUtf8(out, u);
  }
  return out;
}

}  // namespace

std::string ScreenDump(const Tui::Frame& frame) {
  return "screen:\n" + Tui::DumpText(frame) + "\nattributes:\n" + Tui::DumpAttrs(frame);
}

testing::AssertionResult CellsAre(const Tui::Frame& frame, int col, int row, std::string_view text,
                                  std::string_view pattern, AttrLegend legend) {
  std::vector<int> want(text.size(), -1);
  for (std::size_t i = 0; i < text.size(); ++i) {
    char p = pattern.size() == 1 ? pattern[0] : (i < pattern.size() ? pattern[i] : ' ');
    if (p == ' ') continue;
    for (const auto& [letter, attr] : legend) {
      if (letter == p) want[i] = attr;
    }
    if (want[i] < 0) return testing::AssertionFailure() << "pattern letter '" << p << "' unknown";
  }

  if (col < 0 || row < 0 || row >= Tui::kScreenRows ||
      col + static_cast<int>(text.size()) > Tui::kScreenCols)
    return testing::AssertionFailure()
           << "the run at " << col << "," << row << " leaves the screen";
  bool ok = true;
  std::string gotText, gotAttrs, wantAttrs;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const Tui::Cell& c = frame.cells[row][col + static_cast<int>(i)];
    gotText += static_cast<char>(c.ch);
    gotAttrs += Hex(c.attr) + " ";
    wantAttrs += want[i] < 0 ? std::string("-- ") : Hex(static_cast<std::uint8_t>(want[i])) + " ";
    if (c.ch != static_cast<unsigned char>(text[i])) ok = false;
    if (want[i] >= 0 && c.attr != want[i]) ok = false;
  }
  if (ok) return testing::AssertionSuccess();
  return testing::AssertionFailure()
         << "cells of row " << row << " from column " << col << "\n  want text  [" << Glyphs(text)
         << "]\n  got text   [" << Glyphs(gotText) << "]\n  want attrs " << wantAttrs
         << "\n  got attrs  " << gotAttrs << "\n"
         << ScreenDump(frame);
}

testing::AssertionResult CellsAre(const Tui::Frame& frame, int col, int row, std::string_view text,
                                  std::uint8_t attr) {
  return CellsAre(frame, col, row, text, "a", {{'a', attr}});
}

testing::AssertionResult CellIs(const Tui::Frame& frame, int col, int row, char ch,
                                std::uint8_t attr) {
  return CellsAre(frame, col, row, std::string_view(&ch, 1), attr);
}

}  // namespace LorTest
