/*
 * Turns a frame into text for reading, taking only the rows and columns in use; the two
 * whole-frame forms end each row with a newline, the single row has none.
 */
#include <string>

#include "tui/console.h"

namespace Tui {

std::string RowText(const Frame& frame, int row) {
  std::string out;
  for (int c = 0; c < frame.cols; ++c)
    Dos::AppendUtf8(out, Dos::kCp437ToUnicode[frame.cells[row][c].ch]);
  return out;
}

std::string DumpText(const Frame& frame) {
  std::string out;
  for (int r = 0; r < frame.rows; ++r) {
    out += RowText(frame, r);
    out += '\n';
  }
  return out;
}

std::string DumpAttrs(const Frame& frame) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (int r = 0; r < frame.rows; ++r) {
    for (int c = 0; c < frame.cols; ++c) {
      // High half first: attribute 0x1F gives "1F".
      out += kHex[frame.cells[r][c].attr >> 4];
      out += kHex[frame.cells[r][c].attr & 15];
    }
    out += '\n';
  }
  return out;
}

}  // namespace Tui
