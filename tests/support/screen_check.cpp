/*
 * Compares frames with expected cells and, on a mismatch, builds a report showing both sides.
 * CellsAre checks one run of cells given as code page 437 bytes, ScreenIs checks a whole frame
 * against UTF-8 text lines and attribute letters, and ScreenIsGolden loads such a picture from a
 * file and passes it to ScreenIs. Letters are looked up in a legend, so pictures carry no
 * attribute values. A picture of the wrong size or with an unknown letter fails the assertion
 * before any verdict on the screen is given.
 */
#include "tests/support/screen_check.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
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

// The characters of a UTF-8 line, one per code point.
std::vector<char32_t> CodePoints(std::string_view utf8) {
  std::vector<char32_t> out;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    // The lead byte tells how many bytes follow. For C3 A9 that is one: C3 leaves 3, shifted by
    // six bits gives C0, and the low six bits of A9 add 29, so u is E9.
    const int more = b < 0x80 ? 0 : b < 0xE0 ? 1 : b < 0xF0 ? 2 : 3;
    char32_t u = more == 0 ? b : more == 1 ? (b & 0x1Fu) : more == 2 ? (b & 0x0Fu) : (b & 0x07u);
    // The size check keeps a sequence cut off at the end of the line from reading past it.
    for (int k = 1; k <= more && i + static_cast<std::size_t>(k) < utf8.size(); ++k)
      u = (u << 6) | (static_cast<unsigned char>(utf8[i + static_cast<std::size_t>(k)]) & 0x3Fu);
    out.push_back(u);
    i += static_cast<std::size_t>(more) + 1;
  }
  return out;
}

// The code page 437 byte whose glyph is u (a blank is 0x20), or -1.
int ByteOfGlyph(char32_t u) {
  // Printable ASCII has the same value in both sets and needs no search.
  if (u >= 0x20 && u < 0x7F) return static_cast<int>(u);
  for (int b = 0; b < 256; ++b) {
    // Byte 0 is left out, so no glyph resolves to it; if several other bytes shared a glyph, the
    // lowest would win.
    if (b != 0 && Tui::kCp437ToUnicode[b] == u) return b;
  }
  return -1;
}

// A cell's character as the picture shows it; byte 0, which looks like a
// blank, as the NUL symbol so that it is told apart from one.
std::string GlyphOf(std::uint8_t b) {
  std::string out;
  Tui::AppendUtf8(out, b == 0 ? U'\u2400' : Tui::kCp437ToUnicode[b]);
  return out;
}

}  // namespace

std::string ScreenDump(const Tui::Frame& frame) {
  return "screen:\n" + Tui::DumpText(frame) + "\nattributes:\n" + Tui::DumpAttrs(frame);
}

// Both ends are included and neither is checked, so the caller keeps them inside the frame; from
// greater than to gives an empty string.
std::string RowBytes(const Tui::Frame& frame, int row, int from, int to) {
  std::string s;
  for (int c = from; c <= to; ++c) s += static_cast<char>(frame.cells[row][c].ch);
  return s;
}

// An empty range counts as a match.
bool AllAttr(const Tui::Frame& frame, int row, int from, int to, std::uint8_t attr) {
  for (int c = from; c <= to; ++c) {
    if (frame.cells[row][c].attr != attr) return false;
  }
  return true;
}

std::string MessageIn(const Tui::Frame& frame, std::uint8_t panel) {
  std::string s;
  // Cells outside the panel attribute are left out and not replaced by blanks, so panel text on
  // both sides of them would join up.
  for (int c = 0; c < Tui::kScreenCols; ++c) {
    const Tui::Cell& cell = frame.cells[12][c];
    if (cell.attr == panel) s += static_cast<char>(cell.ch);
  }
  const std::size_t b = s.find_first_not_of(' '), e = s.find_last_not_of(' ');
  // With the first non-blank at 3 and the last at 8, six characters are kept; blanks inside the
  // message stay.
  return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

// A pattern of one letter covers the whole text. A longer one goes cell by cell, and a space in
// it, or a position past its end, leaves that cell's attribute unchecked while its character still
// counts.
testing::AssertionResult CellsAre(const Tui::Frame& frame, int col, int row, std::string_view text,
                                  std::string_view pattern, AttrLegend legend) {
  // Every value from 0 to 255 is a possible attribute, so the wanted ones are held as int with -1
  // for unchecked.
  std::vector<int> want(text.size(), -1);
  for (std::size_t i = 0; i < text.size(); ++i) {
    char p = pattern.size() == 1 ? pattern[0] : (i < pattern.size() ? pattern[i] : ' ');
    if (p == ' ') continue;
    for (const auto& [letter, attr] : legend) {
      if (letter == p) want[i] = attr;
    }
    if (want[i] < 0) return testing::AssertionFailure() << "pattern letter '" << p << "' unknown";
  }

  // This must come before the loop below, which indexes the frame without checks. A run may end
  // exactly on the last column.
  if (col < 0 || row < 0 || row >= Tui::kScreenRows ||
      col + static_cast<int>(text.size()) > Tui::kScreenCols)
    return testing::AssertionFailure()
           << "the run at " << col << "," << row << " leaves the screen";
  bool ok = true;
  std::string gotText, gotAttrs, wantAttrs;
  // The loop goes on after a mismatch so that the report shows the complete run.
  for (std::size_t i = 0; i < text.size(); ++i) {
    const Tui::Cell& c = frame.cells[row][col + static_cast<int>(i)];
    gotText += static_cast<char>(c.ch);
    gotAttrs += Hex(c.attr) + " ";
    wantAttrs += want[i] < 0 ? std::string("-- ") : Hex(static_cast<std::uint8_t>(want[i])) + " ";
    // Without the cast, a text byte of 0x80 or more could be negative where char is signed and
    // would never equal the cell's unsigned value.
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
  // The letter 'a' is local to this call; as a one-letter pattern it applies attr to every cell of
  // the text.
  return CellsAre(frame, col, row, text, "a", {{'a', attr}});
}

testing::AssertionResult CellIs(const Tui::Frame& frame, int col, int row, char ch,
                                std::uint8_t attr) {
  // The explicit length of 1 lets ch be a NUL byte as well.
  return CellsAre(frame, col, row, std::string_view(&ch, 1), attr);
}

testing::AssertionResult ScreenIs(const Tui::Frame& frame, const Picture& want,
                                  const Legend& legend) {
  // The size comes from the frame, so a picture must match the screen size in use, not a fixed
  // one.
  const auto kRows = static_cast<std::size_t>(frame.rows);
  const auto kCols = static_cast<std::size_t>(frame.cols);
  if (want.text.size() != kRows || want.attrs.size() != kRows)
    return testing::AssertionFailure()
           << "a picture has " << kRows << " text lines and " << kRows << " attribute lines, not "
           << want.text.size() << " and " << want.attrs.size();
  // Returns -1 for a letter missing from the legend, which no real attribute can equal.
  auto attrOf = [&](char letter) -> int {
    for (const auto& [l, a] : legend) {
      if (l == letter) return a;
    }
    return -1;
  };
  // The letter of an attribute on the actual side: the expected letter when it
  // stands for that attribute, otherwise the first that does.
  auto letterOf = [&](std::uint8_t attr, char expected) {
    // Two letters may share one attribute. If d and p both mean 07 and the picture says p, a
    // matching cell is printed as p; taking the first match would print d and suggest a difference
    // that is not there.
    if (attrOf(expected) == attr) return expected;
    for (const auto& [l, a] : legend) {
      if (a == attr) return l;
    }
    return '?';
  };

  struct Row {
    std::string wantText, gotText, wantAttrs, gotAttrs, textMarks, attrMarks;
    bool textDiffers = false, attrsDiffer = false;
  };
  std::vector<Row> rows(kRows);
  // Collects the attributes without a letter, each once and in ascending order, to explain the '?'
  // marks under the tables.
  std::set<std::uint8_t> outside;
  bool ok = true;
  for (std::size_t r = 0; r < kRows; ++r) {
    // Columns are counted after decoding, because a line-drawing character takes three bytes in
    // UTF-8 but only one cell.
    const std::vector<char32_t> text = CodePoints(want.text[r]);
    const std::string_view letters = want.attrs[r];
    if (text.size() != kCols || letters.size() != kCols)
      return testing::AssertionFailure()
             << "picture row " << r << " has " << text.size() << " characters and "
             << letters.size() << " attribute letters, not " << kCols;
    Row& row = rows[r];
    for (std::size_t c = 0; c < kCols; ++c) {
      const Tui::Cell& cell = frame.cells[r][c];
      const bool anyCh = text[c] == kAnyChar;
      // A wildcard gets 0 here, as it does for the attribute below, so that it passes the negative
      // checks; its value is never compared.
      const int wantCh = anyCh ? 0 : ByteOfGlyph(text[c]);
      const bool anyAttr = letters[c] == kAnyAttr;
      const int wantAttr = anyAttr ? 0 : attrOf(letters[c]);
      if (wantCh < 0)
        return testing::AssertionFailure()
               << "picture row " << r << ", column " << c << ": no code page 437 character";
      if (wantAttr < 0)
        return testing::AssertionFailure()
               << "picture row " << r << ", column " << c << ": letter '" << letters[c]
               << "' is not in the legend";
      const bool chDiffers = !anyCh && cell.ch != wantCh,
                 attrDiffers = !anyAttr && cell.attr != wantAttr;
      Tui::AppendUtf8(row.wantText, text[c]);
      row.gotText += GlyphOf(cell.ch);
      row.textMarks += chDiffers ? '^' : ' ';
      row.wantAttrs += letters[c];
      // Under a wildcard the actual side repeats the wildcard, so an unchecked attribute neither
      // looks different nor enters the outside set.
      const char got = anyAttr ? kAnyAttr : letterOf(cell.attr, letters[c]);
      if (got == '?') outside.insert(cell.attr);
      row.gotAttrs += got;
      row.attrMarks += attrDiffers ? '^' : ' ';
      row.textDiffers = row.textDiffers || chDiffers;
      row.attrsDiffer = row.attrsDiffer || attrDiffers;
    }
    ok = ok && !row.textDiffers && !row.attrsDiffer;
  }
  if (ok) return testing::AssertionSuccess();

  const std::string gap(kCols, ' ');
  // The member pointers let one routine print both tables; they choose which strings, marks and
  // flag of each row it reads.
  auto block = [&](const char* title, std::string Row::*wantPart, std::string Row::*gotPart,
                   std::string Row::*marks, bool Row::*differs) {
    // The word "expected" has 8 letters, so padding by kCols - 8 puts the bar in the same column
    // as in the rows below.
    std::string out =
        std::string(title) + "\n    " + "expected" + std::string(kCols - 8, ' ') + " | actual\n";
    for (std::size_t r = 0; r < kRows; ++r) {
      const Row& row = rows[r];
      char num[32];
      // For row numbers of up to two digits the prefix is four characters wide, matching the four
      // blanks of the heading: row 5 with a difference gives "> 5 ".
      std::snprintf(num, sizeof num, "%c%2zu ", row.*differs ? '>' : ' ', r);
      out += num + row.*wantPart + " | " + row.*gotPart + "\n";
      // The gap fills the expected side, so the carets stand under the actual cells.
      if (row.*differs) out += "    " + gap + " | " + row.*marks + "\n";
    }
    return out;
  };
  std::string legendText;
  for (const auto& [l, a] : legend) legendText += std::string(1, l) + "=" + Hex(a) + " ";
  std::string outsideText;
  for (std::uint8_t a : outside) outsideText += Hex(a) + " ";
  return testing::AssertionFailure()
         << "the screen differs from the picture\n"
         << block("text", &Row::wantText, &Row::gotText, &Row::textMarks, &Row::textDiffers)
         << block("attributes", &Row::wantAttrs, &Row::gotAttrs, &Row::attrMarks, &Row::attrsDiffer)
         << "legend: " << legendText << "\n"
         << (outside.empty() ? std::string() : "? stands for: " + outsideText + "\n");
}

testing::AssertionResult ScreenIsGolden(const Tui::Frame& frame, const std::string& name,
                                        const Legend& legend) {
  const std::string path = std::string(LOR_SOURCE_DIR) + "/tests/golden/" + name + ".txt";
  // When this variable is set, even to an empty value, the frame is written out as the new golden
  // file and nothing is compared.
  if (std::getenv("LOR_UPDATE_GOLDEN") != nullptr) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    for (int r = 0; r < frame.rows; ++r) {
      for (int c = 0; c < frame.cols; ++c) out << GlyphOf(frame.cells[r][c].ch);
      out << "\n";
    }
    // The attribute lines follow all the text lines, the order in which the reading part below
    // splits the file.
    for (int r = 0; r < frame.rows; ++r) {
      for (int c = 0; c < frame.cols; ++c) {
        char letter = '?';
        // The first legend entry with the attribute wins; an attribute without one is written as
        // '?'.
        for (const auto& [l, a] : legend) {
          if (a == frame.cells[r][c].attr) {
            letter = l;
            break;
          }
        }
        out << letter;
      }
      out << "\n";
    }
    // A file that could not be opened is noticed here too, since the stream has stayed failed
    // through all the writes.
    if (!out) return testing::AssertionFailure() << "cannot write " << path;
    return testing::AssertionSuccess();
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) return testing::AssertionFailure() << "no golden screen " << path;
  std::vector<std::string> lines;
  // getline drops the line ends, and the newline that closes the file adds no extra empty line.
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  const auto rows = static_cast<std::size_t>(frame.rows);
  // One text line and one attribute line per row: a frame of 25 rows needs 50 lines. Checking this
  // first keeps the two loops below within lines.
  if (lines.size() != 2 * rows)
    return testing::AssertionFailure()
           << path << " has " << lines.size() << " lines, not " << 2 * rows;
  Picture want;
  for (std::size_t r = 0; r < rows; ++r) want.text.push_back(lines[r]);
  for (std::size_t r = 0; r < rows; ++r) want.attrs.push_back(lines[rows + r]);
  // Appending the path adds to the message only and leaves the success or failure of ScreenIs as
  // it is.
  return ScreenIs(frame, want, legend) << " (" << path << ")";
}

}  // namespace LorTest
