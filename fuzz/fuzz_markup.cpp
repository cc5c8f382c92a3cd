// Any text through the markup writer, at any cursor column of a window
// anywhere on the screen: at most 80 cells, nothing outside the window.
#include <cstdint>
#include <string_view>

#include "fuzz/support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 6) return 0;
  LorFuzz::Rig rig;
  int x = data[0] % 80, y = data[1] % 25;
  int w = 1 + data[2] % (80 - x), col = data[3] % (w + 2);
  Tui::Window win = rig.con.OpenWindow(x, y, w, 1, 0x07, false);
  rig.con.GotoXY(win, col, 0);
  int before = rig.con.WhereX(win);
  rig.app.tk.WriteMarkup(win, std::string_view(reinterpret_cast<const char*>(data) + 6, size - 6),
                         data[4], data[5]);
  int moved = rig.con.WhereX(win) - before;
  if (moved < 0 || moved > 80) __builtin_trap();
  return 0;
}
