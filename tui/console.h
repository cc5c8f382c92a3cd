// Console services: the 80 x 25 PC text screen with windows that keep and give
// back what they cover, colour attributes, the hardware cursor, key codes, the
// mouse and the clock.
//
// The window logic lives here, once, over a cell buffer; a Backend shows the
// buffer and supplies keys, mouse, time and the bell. Two backends exist: the
// terminal (tui/terminal_console.h, the only user of ncursesw) and the
// in-memory one for tests (tui/memory_backend.h).
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "db/dos_text.h"

namespace Tui {

// The PC text screen every layout starts from; a larger terminal gives a
// larger screen, up to kMaxCols x kMaxRows (the rest of a still larger
// terminal stays blank).
inline constexpr int kScreenCols = 80;
inline constexpr int kScreenRows = 25;
inline constexpr int kMaxCols = 240;
inline constexpr int kMaxRows = 80;

// A screen size in cells.
struct ScreenSize {
  int cols = kScreenCols;
  int rows = kScreenRows;
  friend bool operator==(const ScreenSize&, const ScreenSize&) = default;
};

// A screen cell: a code page 437 character byte and an attribute byte.
struct Cell {
  std::uint8_t ch = ' ';
  std::uint8_t attr = 0x07;
  friend bool operator==(const Cell&, const Cell&) = default;
};

// The screen's cells; only the top-left cols x rows are in use.
struct Frame {
  int cols = kScreenCols;
  int rows = kScreenRows;
  Cell cells[kMaxRows][kMaxCols];
};

struct MouseState {
  std::uint16_t buttons = 0;  // bit 0 left, bit 1 right, bit 2 middle
  std::uint16_t x = 0;        // driver units: 8 per column
  std::uint16_t y = 0;        // driver units: 8 per row
  // Wheel notches turned since the previous MouseStatus: negative away from
  // the user (up the list), positive towards the user (down). A backend
  // reports each notch once.
  std::int16_t wheel = 0;
};

struct TimeOfDay {
  int hours = 0, minutes = 0, seconds = 0, hundredths = 0;
};

// Cursor shapes of ShowCursor.
enum class CursorShape : std::uint8_t { kUnderline = 0, kBlock = 1, kHalfBlock = 2 };

// What the console needs from a display and its input devices.
class Backend {
 public:
  virtual ~Backend() = default;

  // Enters full-screen mode; false when there is no usable terminal.
  virtual bool BeginFullScreen() = 0;
  // Leaves full-screen mode: the terminal is a plain text stream again.
  virtual void EndFullScreen() = 0;
  // The screen size the terminal has room for: its own size within
  // kMaxCols x kMaxRows, or 80 x 25 when it is smaller than that (the
  // backend then shows a notice over the 80 x 25 screen).
  virtual ScreenSize Size() { return {}; }
  // Shows a complete frame (pointer already drawn in). A cursorRow of the
  // frame's rows hides the cursor.
  virtual void Present(const Frame& frame, int cursorCol, int cursorRow, CursorShape shape,
                       bool brightBackgrounds) = 0;

  virtual bool IsColour() = 0;
  // True when a key is waiting. Takes what input has arrived and does not wait
  // for more (beyond the rest of a key sequence already begun).
  virtual bool KeyWaiting() = 0;
  // Waits for a key and returns its code (1..255, or 256 + scan code).
  virtual int ReadKeyCode() = 0;
  // Blocks until input arrives that no earlier wait has reported (a key, a
  // mouse report, a resize), or until timeoutMs have passed (-1: no limit).
  // True when input came. Polling loops call it between their passes, so they
  // cost nothing while nothing happens.
  virtual bool WaitForInput(int timeoutMs) = 0;
  virtual bool MouseReset() = 0;
  virtual MouseState MouseStatus() = 0;
  virtual TimeOfDay Now() = 0;
  virtual void Bell() = 0;
};

// A window handle; 0 is "no window".
using Window = int;

class Console {
 public:
  explicit Console(Backend& backend);

  // Called when the full screen is needed and the backend cannot provide it;
  // the program prints its one-line message and ends there.
  std::function<void()> onNoTerminal;

  // --- screen (coordinates relative to the window unless said otherwise)
  // The screen's size now.
  int Cols() const { return screen_.cols; }
  int Rows() const { return screen_.rows; }
  // The largest screen the program may use (LOR_SCREEN=80x25 keeps 80 x 25
  // in a larger terminal).
  void LimitSize(ScreenSize limit) { limit_ = limit; }
  // Takes the backend's size (within the limit) as the screen's: true when
  // the size changed, and then the whole screen is blank and every window is
  // forgotten (the caller builds its screen again).
  bool TakeSize();
  // true when TakeSize would change the screen's size (the terminal was
  // resized since).
  bool SizeChanged();
  Window OpenWindow(int x, int y, int width, int height, std::uint8_t attr, bool save);
  void CloseWindow(Window& w);
  void ClearWindow(Window w, std::uint8_t attr);
  void GotoXY(Window w, int col, int row);
  int WhereX(Window w) const;
  int WhereY(Window w) const;
  // The screen column and row of a window's top-left cell (0 for no open window).
  int WindowLeft(Window w) const;
  int WindowTop(Window w) const;
  void WriteCells(Window w, std::span<const Cell> cells);
  void SetAttr(Window w, int row, int fromCol, int toCol, std::uint8_t attr);
  void ScrollUp(Window w);
  void ScrollDown(Window w);
  void ClearScreen();
  static std::uint8_t MakeAttr(int fg, int bg, int blink);
  bool IsColour();
  void SetBrightBackgrounds();
  void ShowCursor(Window w, CursorShape shape);
  void HideCursor();

  // --- keyboard
  bool KeyWaiting();
  int ReadKeyCode();
  // Keys read while a screen could not act on them (the pop-up menu), given
  // back in their order: the next reads return them before the keyboard's.
  void GiveBackKeys(const std::vector<int>& codes);
  // Shows the screen, then waits as Backend::WaitForInput does.
  bool WaitForInput(int timeoutMs);

  // --- mouse
  bool MouseReset();
  void MouseShow();
  void MouseHide();
  MouseState MouseStatus();

  // --- clock and bell
  TimeOfDay Now();
  void Bell();

  // --- inspection (tests, dumps)
  const Cell& CellAt(int col, int row) const { return screen_.cells[row][col]; }
  const Frame& Screen() const { return screen_; }
  bool PointerVisible() const { return hideCount_ >= 0 && mousePresent_; }
  bool BrightBackgrounds() const { return bright_; }
  int CursorCol() const { return cursorCol_; }
  int CursorRow() const { return cursorRow_; }
  CursorShape CursorShapeNow() const { return cursorShape_; }
  int OpenWindowCount() const;
  bool FullScreen() const { return fullScreen_; }

  // Sends the screen to the backend if anything changed since the last time.
  void Flush();

 private:
  struct WindowRec {
    int left = 0, top = 0, right = 0, bottom = 0;
    int col = 0, row = 0;  // cursor, screen coordinates
    std::uint8_t attr = 0x07;
    bool save = false;
    bool open = false;
    std::vector<Cell> saved;
  };
  WindowRec* Get(Window w);
  const WindowRec* Get(Window w) const;
  void PutCell(int col, int row, Cell c);
  void EnsureFullScreen();
  ScreenSize SizeWanted();

  Backend& backend_;
  Frame screen_;
  Frame shown_;                     // the frame as sent, the pointer drawn in
  std::vector<WindowRec> windows_;  // index = handle - 1
  bool fullScreen_ = false;
  bool dirty_ = true;
  bool bright_ = false;
  int cursorCol_ = 0, cursorRow_ = kScreenRows;  // the screen's rows: hidden
  CursorShape cursorShape_ = CursorShape::kUnderline;
  bool mousePresent_ = false;
  int hideCount_ = -1;  // the driver starts with the pointer hidden once
  MouseState mouse_;
  int colourKnown_ = -1;
  ScreenSize limit_{kMaxCols, kMaxRows};
  std::vector<int> givenBack_;  // keys given back, the next first
};

// Code page 437 as Unicode, and UTF-8 writing: one table shared with the host
// layer, which converts standard output and command-line words with it.
using Dos::AppendUtf8;
using Dos::kCp437ToUnicode;

// Writes a frame as its lines of UTF-8 text (code page 437 glyphs), and as its
// lines of attribute bytes in hexadecimal ("1F1F70..."), for readable failures.
std::string DumpText(const Frame& frame);
std::string DumpAttrs(const Frame& frame);
std::string RowText(const Frame& frame, int row);  // one row as UTF-8 text

}  // namespace Tui
