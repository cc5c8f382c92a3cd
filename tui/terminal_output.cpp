// The terminal backend's output: each presented frame is drawn at the
// terminal's top-left corner (only the cells that changed since the last
// frame, then one doupdate) into ncurses' drawing file, and what ncurses wrote
// there goes to the terminal in one write, wrapped in a synchronized update
// where the terminal has them. A terminal smaller than the screen shows what
// fits, under a line that says so.
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <string>

#include "tui/terminal_impl.h"

namespace Tui {

namespace {

// PC colour numbers (blue 1, red 4) to ANSI ones (red 1, blue 4).
constexpr short kPcToAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

}  // namespace

// With room for all 256 pairs each has a fixed number, set up the first time
// a frame uses it (a frame uses a dozen; setting up all costs the first frame
// a quarter of a millisecond).
int TerminalBackend::Impl::Pair(int fg, int bg) {
  if (fixedPairs) {
    int p = 1 + fg * 16 + bg;
    if (!pairReady[static_cast<std::size_t>(p)]) {
      init_extended_pair(p, kPcToAnsi[fg & 7] + (fg & 8), kPcToAnsi[bg & 7] + (bg & 8));
      pairReady[static_cast<std::size_t>(p)] = true;
    }
    return p;
  }
  int p = alloc_pair(colourMode == 16 ? kPcToAnsi[fg & 7] + (fg & 8) : kPcToAnsi[fg & 7],
                     colourMode == 16 ? kPcToAnsi[bg & 7] + (bg & 8) : kPcToAnsi[bg & 7]);
  return p < 0 ? 0 : p;
}

// The terminal's attributes for a PC attribute byte. On a monochrome terminal
// the byte means what it meant to the monochrome adapter: 0x70 reverse, 0x01
// underline, bit 3 intensity, 0x00 nothing visible.
void TerminalBackend::Impl::Style(std::uint8_t a, bool bright, attr_t& attrs, int& pair,
                                  bool& hidden) {
  int fg = a & 15;
  int bg = (a >> 4) & 7;
  bool bit7 = (a & 0x80) != 0;
  attrs = A_NORMAL;
  pair = 0;
  hidden = false;
  if (colourMode == 0) {
    if (bit7) attrs |= A_BLINK;
    if (bg == 7 && (fg & 7) == 0) {
      attrs |= A_REVERSE;
    } else if ((fg & 7) == 0 && bg == 0) {
      hidden = true;
    } else {
      if ((fg & 7) == 1) attrs |= A_UNDERLINE;
      if (fg & 8) attrs |= A_BOLD;
    }
    return;
  }
  if (bright) {
    if (bit7) bg += 8;
  } else if (bit7) {
    attrs |= A_BLINK;
  }
  if (colourMode == 8) {
    if (fg & 8) attrs |= A_BOLD;
    fg &= 7;
    bg &= 7;
  }
  pair = Pair(fg, bg);
}

// Stand-ins for a terminal without UTF-8: line drawing where the terminal has
// it (double lines drawn single), plain ASCII elsewhere.
namespace {

const cchar_t* AcsFor(std::uint8_t ch) {
  struct Group {
    std::string_view bytes;
    const cchar_t* glyph;
  };
  const Group groups[] = {
      {"\x04", WACS_DIAMOND},
      {"\x07\xF9\xFA\xFE", WACS_BULLET},
      {"\x10\x1A", WACS_RARROW},
      {"\x11\x1B", WACS_LARROW},
      {"\x18\x1E", WACS_UARROW},
      {"\x19\x1F", WACS_DARROW},
      {"\x9C", WACS_STERLING},
      {"\xB0\xB1\xB2", WACS_CKBOARD},
      {"\xB3\xBA", WACS_VLINE},
      {"\xB4\xB5\xB6\xB9", WACS_RTEE},
      {"\xB7\xB8\xBB\xBF", WACS_URCORNER},
      {"\xBC\xBD\xBE\xD9", WACS_LRCORNER},
      {"\xC0\xC8\xD3\xD4", WACS_LLCORNER},
      {"\xC1\xCA\xCF\xD0", WACS_BTEE},
      {"\xC2\xCB\xD1\xD2", WACS_TTEE},
      {"\xC3\xC6\xC7\xCC", WACS_LTEE},
      {"\xC4\xCD", WACS_HLINE},
      {"\xC5\xCE\xD7\xD8", WACS_PLUS},
      {"\xC9\xD5\xD6\xDA", WACS_ULCORNER},
      {"\xDB\xDC\xDD\xDE\xDF", WACS_BLOCK},
      {"\xE3", WACS_PI},
      {"\xF1", WACS_PLMINUS},
      {"\xF2", WACS_GEQUAL},
      {"\xF3", WACS_LEQUAL},
      {"\xF8", WACS_DEGREE},
  };
  for (const Group& g : groups) {
    if (g.bytes.find(static_cast<char>(ch)) != std::string_view::npos) return g.glyph;
  }
  return nullptr;
}

char AsciiFor(std::uint8_t ch) {
  static constexpr char kLow[] = " oo***** oo*fm?!><|!Pf-|^v><L-^v";
  static constexpr char kHigh[] =
      "CueaaaaceeeiiiAAEaAooouuyOUcLYPfaiounNao?--//!<>"
      "################################################"
      "abGpSsutFTOdafen=+><()/~o..vn2  ";
  if (ch < 0x20) return kLow[ch];
  if (ch < 0x7F) return static_cast<char>(ch);
  if (ch == 0x7F) return '^';
  return kHigh[ch - 0x80];
}

}  // namespace

void TerminalBackend::Impl::DrawCell(int row, int col, Cell cell, bool bright) {
  attr_t attrs;
  int pair;
  bool hidden;
  Style(cell.attr, bright, attrs, pair, hidden);
  wchar_t text[2] = {L' ', L'\0'};
  std::uint8_t ch = hidden ? ' ' : cell.ch;
  if (wideOk[ch]) {
    text[0] = static_cast<wchar_t>(kCp437ToUnicode[ch]);
  } else if (const cchar_t* acs = AcsFor(ch)) {
    attr_t acsAttrs = 0;
    short acsPair = 0;
    wchar_t acsText[CCHARW_MAX + 1] = {};
    getcchar(acs, acsText, &acsAttrs, &acsPair, nullptr);
    text[0] = acsText[0];
    attrs |= acsAttrs & A_ALTCHARSET;
  } else {
    text[0] = static_cast<wchar_t>(static_cast<unsigned char>(AsciiFor(ch)));
  }
  cchar_t cc;
  setcchar(&cc, text, attrs, 0, &pair);
  mvwadd_wch(stdscr, row, col, &cc);
}

void TerminalBackend::Impl::Present(const Frame& frame, int col, int row, CursorShape shape,
                                    bool bright) {
  bool all = !lastValid || bright != lastBright;
  // A frame of another size (the screen was built again for a resize) is
  // drawn whole.
  if (frame.cols != last.cols || frame.rows != last.rows) all = true;
  // The pointer stays on the screen drawn.
  decoder.SetScreenSize({frame.cols, frame.rows});
  int rows = std::min(frame.rows, LINES);
  int cols = std::min(frame.cols, COLS);
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c) {
      const Cell& cell = frame.cells[r][c];
      if (all || !(cell == last.cells[r][c])) DrawCell(r, c, cell, bright);
    }
  }
  if (LINES < kScreenRows || COLS < kScreenCols) DrawSizeNotice();
  last.cols = frame.cols;
  last.rows = frame.rows;
  for (int r = 0; r < frame.rows; ++r) std::copy_n(frame.cells[r], frame.cols, last.cells[r]);
  lastValid = true;
  lastBright = bright;
  lastCursorCol = col;
  lastCursorRow = row;
  lastShape = shape;
  bool visible = row >= 0 && row < frame.rows && row < LINES && col >= 0 && col < COLS;
  int want = !visible ? 0 : shape == CursorShape::kUnderline ? 1 : 2;
  if (visible) wmove(stdscr, row, col);
  if (want != cursorVisibility) {
    curs_set(want);
    cursorVisibility = want;
  }
  wnoutrefresh(stdscr);
  doupdate();
  SetCursorStyle(visible, shape);
  Deliver();
}

// curs_set only picks "normal" or "very visible" (a blinking cursor on xterm);
// where the terminal offers the cursor-style control (Ss), the line editor's
// underline and block are sent as such: 3 blinking underline, 1 blinking block.
void TerminalBackend::Impl::SetCursorStyle(bool visible, CursorShape shape) {
  if (!visible) return;
  const char* ss = Capability("Ss");
  if (ss == nullptr) return;
  int style = shape == CursorShape::kUnderline ? 3 : 1;
  if (style == cursorStyle) return;
  Raw(tiparm(ss, style));
  cursorStyle = style;
}

// Gives the terminal its own cursor style back (Se) when one was set.
void TerminalBackend::Impl::ResetCursorStyle() {
  if (cursorStyle < 0) return;
  if (const char* se = Capability("Se")) Raw(se);
  cursorStyle = -1;
}

// After a resize (or coming back to the screen), draw everything again; the
// area beyond 80 x 25 stays blank.
void TerminalBackend::Impl::Repaint() {
  werase(stdscr);
  clearok(curscr, TRUE);
  lastValid = false;
  cursorVisibility = -1;
  Present(last, lastCursorCol, lastCursorRow, lastShape, lastBright);
}

// The notice over a terminal too small for the screen, on its row 0; the
// frame below it is kept whole, and a resize to a large enough terminal
// repaints it all.
void TerminalBackend::Impl::DrawSizeNotice() {
  std::string text = "Lor needs 80 x 25 cells; this terminal is " + std::to_string(COLS) + " x " +
                     std::to_string(LINES);
  int cols = std::min(kScreenCols, COLS);
  for (int c = 0; c < cols; ++c) {
    std::size_t i = static_cast<std::size_t>(c);
    char ch = i < text.size() ? text[i] : ' ';
    DrawCell(0, c, Cell{static_cast<std::uint8_t>(ch), 0x07}, false);
  }
}

// What ncurses wrote since the last call, moved to the pending output.
void TerminalBackend::Impl::TakeCursesOutput() {
  if (drawing == nullptr) return;
  int fd = fileno(drawing);
  off_t size = lseek(fd, 0, SEEK_CUR);
  if (size <= 0) return;
  std::size_t at = pending.size();
  pending.resize(at + static_cast<std::size_t>(size));
  ssize_t got = pread(fd, pending.data() + at, static_cast<std::size_t>(size), 0);
  pending.resize(at + static_cast<std::size_t>(std::max<ssize_t>(got, 0)));
  lseek(fd, 0, SEEK_SET);
}

// Mode switches that ncurses does not know about, in order after what it drew.
void TerminalBackend::Impl::Raw(std::string_view bytes) {
  TakeCursesOutput();
  pending += bytes;
}

// Sends the pending output in one write.
void TerminalBackend::Impl::Deliver() {
  TakeCursesOutput();
  if (pending.empty()) return;
  if (syncUpdates) {
    pending.insert(0, syncBegin);
    pending += syncEnd;
  }
  WriteToTerminal(pending.data(), pending.size());
  pending.clear();
}

// The terminal said that it knows synchronized updates: frames use them from
// now on.
void TerminalBackend::Impl::UseSyncAnswer() {
  if (syncUpdates) return;
  int answer = decoder.SyncModeAnswer();
  if (answer != 1 && answer != 2) return;
  syncBegin = "\x1b[?2026h";
  syncEnd = "\x1b[?2026l";
  syncUpdates = true;
}

// --- the backend

void TerminalBackend::Present(const Frame& frame, int cursorCol, int cursorRow, CursorShape shape,
                              bool brightBackgrounds) {
  if (!impl_->active) return;
  impl_->Present(frame, cursorCol, cursorRow, shape, brightBackgrounds);
}

ScreenSize TerminalBackend::Size() {
  if (!impl_->active) return {};
  if (COLS < kScreenCols || LINES < kScreenRows) return {};
  return {std::min(COLS, kMaxCols), std::min(LINES, kMaxRows)};
}

TimeOfDay TerminalBackend::Now() {
  struct timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  std::tm tm{};
  localtime_r(&ts.tv_sec, &tm);
  return {tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(ts.tv_nsec / 10000000)};
}

void TerminalBackend::Bell() {
  if (impl_->active) {
    beep();
    impl_->Deliver();
    return;
  }
  if (isatty(STDOUT_FILENO)) {
    ssize_t ignored = write(STDOUT_FILENO, "\a", 1);
    (void)ignored;
  }
}

}  // namespace Tui
