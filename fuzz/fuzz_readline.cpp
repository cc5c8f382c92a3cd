// Arbitrary key codes into the line editor: the text stays within its array,
// and what it holds after Enter is a text of at most the capacity.
#include <cstdint>
#include <cstring>

#include "fuzz/support.h"
#include "tui/keys.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  LorFuzz::Rig rig;
  rig.backend.autoAdvance = 0;
  std::size_t capacity = 1 + data[0] % 40;
  char text[41];
  std::memset(text, 0, sizeof text);
  for (std::size_t i = 0; i < capacity && i + 1 < size && data[i + 1] >= 32; ++i)
    text[i] = static_cast<char>(data[i + 1]);
  for (std::size_t i = 1; i + 1 < size; i += 2) {
    int code = (data[i] | (data[i + 1] << 8)) % 512;
    if (code == 0 || code == Keys::kEnter) continue;
    rig.backend.PushKey(code);
  }
  rig.backend.PushKey(Keys::kEnter);
  Tui::Window win = rig.con.OpenWindow(0, 0, 80, 1, 0x07, false);
  rig.app.tk.ReadLine(win, text, capacity, 0x70);
  for (std::size_t i = capacity; i < sizeof text; ++i)
    if (text[i] != 0) __builtin_trap();
  return 0;
}
