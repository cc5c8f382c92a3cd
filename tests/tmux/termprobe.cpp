// A small program on the terminal backend for the real-terminal tests: it draws
// known glyphs and attributes and shows every key code and mouse state it gets
// (a state with wheel notches ends in ",wN").
//
//   termprobe [blink]   "blink" leaves bright backgrounds off.
//
// Keys: Q quits; S clears the screen as for another program, writes a line of
// plain text, and comes back a second later.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "tui/console.h"
#include "tui/terminal_console.h"

namespace {

using Tui::Cell;

void Put(Tui::Console& con, Tui::Window w, int col, int row, const std::string& text,
         std::uint8_t attr) {
  std::vector<Cell> cells;
  for (char ch : text) cells.push_back(Cell{static_cast<std::uint8_t>(ch), attr});
  con.GotoXY(w, col, row);
  con.WriteCells(w, cells);
}

void PutBytes(Tui::Console& con, Tui::Window w, int col, int row, std::initializer_list<int> bytes,
              std::uint8_t attr) {
  std::vector<Cell> cells;
  for (int b : bytes) cells.push_back(Cell{static_cast<std::uint8_t>(b), attr});
  con.GotoXY(w, col, row);
  con.WriteCells(w, cells);
}

// Keeps the last few entries of a log line within the width.
void Append(std::string& log, const std::string& item) {
  log += item + " ";
  while (log.size() > 70) log.erase(0, log.find(' ') + 1);
}

// The fixed part of the screen: glyphs and attributes at known cells.
void DrawFixed(Tui::Console& con, Tui::Window w, bool colour, bool mouse) {
  Put(con, w, 20, 0,
      "termprobe colour=" + std::to_string(colour) + " mouse=" + std::to_string(mouse) +
          " bright=" + std::to_string(con.BrightBackgrounds()),
      0x07);
  Put(con, w, 0, 2, "box:", 0x07);
  PutBytes(con, w, 10, 2,
           {0xC9, 0xCD, 0xBB, 0xBA, 0xC8, 0xBC, 0xDA, 0xC4, 0xBF, 0xB3, 0xC0, 0xD9, 0xC3, 0xB4,
            0xC2, 0xC1, 0xC5},
           0x07);
  Put(con, w, 0, 3, "shade:", 0x07);
  PutBytes(con, w, 10, 3, {0xB0, 0xB1, 0xB2}, 0x07);
  Put(con, w, 0, 4, "block:", 0x07);
  PutBytes(con, w, 10, 4, {0xDB, 0xDC, 0xDD, 0xDE, 0xDF}, 0x07);
  Put(con, w, 0, 5, "arrows:", 0x07);
  PutBytes(con, w, 10, 5, {0x18, 0x19, 0x1A, 0x1B, 0x10, 0x11, 0x1E, 0x1F}, 0x07);
  Put(con, w, 0, 6, "attrs:", 0x07);
  int col = 10;
  for (int a : {0x9F, 0x1E, 0x70, 0x07, 0x0F, 0x01, 0x09}) {
    static const char kHex[] = "0123456789ABCDEF";
    Put(con, w, col, 6, std::string{kHex[a >> 4], kHex[a & 15]}, static_cast<std::uint8_t>(a));
    col += 4;
  }
}

}  // namespace

int main(int argc, char** argv) {
  bool bright = !(argc > 1 && std::strcmp(argv[1], "blink") == 0);
  Tui::TerminalBackend backend;
  Tui::Console con(backend);
  con.onNoTerminal = [&] {
    std::fprintf(stderr, "termprobe: %s\n", backend.FailureMessage().c_str());
    std::exit(1);
  };
  bool colour = con.IsColour();
  Tui::Window w = con.OpenWindow(0, 0, 80, 25, 0x07, false);
  if (bright) con.SetBrightBackgrounds();
  bool mouse = con.MouseReset();
  con.MouseShow();

  DrawFixed(con, w, colour, mouse);

  int keyCount = 0, mouseCount = 0;
  std::string keyLog, mouseLog;
  Tui::MouseState lastMouse{0xFFFF, 0xFFFF, 0xFFFF};
  for (;;) {
    if (con.KeyWaiting()) {
      int k = con.ReadKeyCode();
      if (k == 'Q') break;
      if (k == 'S') {
        con.CloseWindow(w);
        con.ClearScreen();
        std::printf("between runs\n");
        std::fflush(stdout);
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        w = con.OpenWindow(0, 0, 80, 25, 0x07, false);
        DrawFixed(con, w, colour, mouse);
      }
      ++keyCount;
      Append(keyLog, std::to_string(k));
      Put(con, w, 0, 9, "keys: #" + std::to_string(keyCount) + " " + std::to_string(k) + "      ",
          0x07);
      Put(con, w, 0, 10, "klog: " + keyLog + std::string(74 - keyLog.size(), ' '), 0x07);
    }
    Tui::MouseState m = con.MouseStatus();
    if (m.buttons != lastMouse.buttons || m.x != lastMouse.x || m.y != lastMouse.y ||
        m.wheel != 0) {
      lastMouse = m;
      ++mouseCount;
      std::string s =
          std::to_string(m.buttons) + "," + std::to_string(m.x) + "," + std::to_string(m.y);
      if (m.wheel != 0) s += ",w" + std::to_string(m.wheel);
      // Numbered, so a test can read state n even when the next one came already.
      Append(mouseLog, std::to_string(mouseCount) + ":" + s);
      Put(con, w, 0, 11, "mouse: #" + std::to_string(mouseCount) + " " + s + "        ", 0x07);
      Put(con, w, 0, 12, "mlog: " + mouseLog + std::string(74 - mouseLog.size(), ' '), 0x07);
    }
    Tui::TimeOfDay t = con.Now();
    char clock[16];
    std::snprintf(clock, sizeof clock, "%02d:%02d:%02d", t.hours, t.minutes, t.seconds);
    Put(con, w, 72, 24, clock, 0x07);
    // Until input comes or the clock's second changes.
    con.WaitForInput((100 - t.hundredths) * 10 + 1);
  }
  con.CloseWindow(w);
  con.ClearScreen();
  std::printf("termprobe ended\n");
  return 0;
}
