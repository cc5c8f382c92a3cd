// The terminal backend's own state, shared by its files and seen nowhere else:
// tui/terminal_session.cpp (full-screen mode, terminal modes, signals),
// tui/terminal_output.cpp (drawing, styles, the one write per frame) and
// tui/terminal_input.cpp (reading and waiting; the bytes are decoded by
// tui/terminal_decoder.h).
#pragma once

#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include <ncursesw/curses.h>
#include <ncursesw/term.h>
// term.h names every terminfo capability as a macro; these collide with ours.
#undef buttons
#undef lines
#undef columns

#include <array>
#include <cstdio>
#include <string>
#include <string_view>

#include "tui/terminal_console.h"
#include "tui/terminal_decoder.h"

namespace Tui {

// The bytes of the keyboard's terminal, read in blocks as they arrive.
class TerminalSource : public ByteSource {
 public:
  int fd = -1;
  bool closed = false;  // the terminal hung up: nothing more will come

  int NextByte(int timeoutMs) override;
  bool Buffered() const { return pos_ < len_; }
  // Reads what has arrived (after waiting up to timeoutMs for it).
  bool Fill(int timeoutMs);

 private:
  unsigned char buf_[4096];
  std::size_t pos_ = 0, len_ = 0;
};

// A terminfo string capability, or nullptr when the terminal lacks it.
const char* Capability(const char* name);

// The keyboard's terminal has gone away: the terminal's modes are put back
// and the program ends as a hang-up ends it (by SIGHUP, even one that was
// ignored), so nothing is left waiting on a terminal that will never answer.
[[noreturn]] void EndOnHangUp();

// Writes all of text to the terminal, whatever the signal or the tty's mode.
void WriteToTerminal(const char* text, std::size_t len);

// Signals seen since the last call: the window size changed (SIGWINCH); the
// program came back from a stop (fg after Ctrl+Z).
bool TakeResized();
bool TakeResumed();
// The read end of the pipe that every such signal writes a byte to, so a wait
// in poll() wakes for it; DrainSignalPipe empties it.
int SignalPipe();
void DrainSignalPipe();

struct TerminalBackend::Impl {
  // --- what terminfo says, found once without starting curses
  bool probed = false;
  std::string termName;
  std::string probeFailure;
  int termColours = 0;
  bool termMouse = false;
  bool xtermLike = false;  // answers xterm's queries, or ignores them silently
  bool noColor = false;

  // --- the full-screen session (tui/terminal_session.cpp)
  std::string failure;
  SCREEN* screen = nullptr;
  FILE* inFile = nullptr;
  bool ownIn = false;
  FILE* drawing = nullptr;  // where ncurses writes a frame before it goes out in one write
  bool active = false;
  bool utf8 = false;
  int colourMode = 0;  // 0 monochrome, 8 or 16 colours
  bool fixedPairs = false;
  std::array<bool, 257> pairReady{};  // fixed pairs set up so far
  std::array<bool, 256> wideOk{};     // the glyph is one column wide here

  void Probe();
  bool Begin();
  // Makes this session the live one on the screen: the program's terminal
  // modes, the signal handlers' flag, the last frame forgotten, the size
  // checked. Gives what goes out with the next frame: the keypad's transmit
  // mode and the mouse.
  std::string GoLive();
  void End();
  bool StartCurses();
  void SetUpInput();

  // --- output (tui/terminal_output.cpp)
  std::string pending;  // what the next write sends
  bool syncUpdates = false;
  std::string syncBegin, syncEnd;
  Frame last;
  bool lastValid = false;
  bool lastBright = false;
  int lastCursorCol = 0, lastCursorRow = kScreenRows;
  CursorShape lastShape = CursorShape::kUnderline;
  int cursorVisibility = -1;
  int cursorStyle = -1;  // the DECSCUSR style last sent with Ss, -1 for the terminal's own

  void Present(const Frame& frame, int col, int row, CursorShape shape, bool bright);
  void SetCursorStyle(bool visible, CursorShape shape);
  void ResetCursorStyle();
  void Repaint();
  void DrawCell(int row, int col, Cell cell, bool bright);
  void DrawSizeNotice();
  void Style(std::uint8_t a, bool bright, attr_t& attrs, int& pair, bool& hidden);
  int Pair(int fg, int bg);
  void TakeCursesOutput();
  void Raw(std::string_view bytes);
  void Deliver();
  void UseSyncAnswer();

  // --- input (tui/terminal_input.cpp)
  InputDecoder decoder;
  TerminalSource source;
  bool news = false;  // input came that no WaitForInput has reported yet

  void Pump();
  bool WaitForInput(int timeoutMs);
  void HandleSignals();
  void CheckSize();
};

}  // namespace Tui
