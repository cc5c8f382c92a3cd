/*
 * Draws text windows into an in-memory grid of cells and hands whole frames to a backend, which
 * owns the terminal, keys and mouse. Window operations look up their record by handle and change
 * cells through PutCell, which marks the screen dirty only on a real change. Nothing appears until
 * Flush, which the key polls, reads and waits call first, so a burst of drawing goes out as one
 * frame. Windows share the one grid and keep no picture of their own, so overlapping windows that
 * save what they cover must be closed in the reverse order of opening.
 */
#include "tui/console.h"

#include <algorithm>
#include <cassert>

namespace Tui {

Console::Console(Backend& backend) : backend_(backend) {}

ScreenSize Console::SizeWanted() {
  ScreenSize size = backend_.Size();
  size.cols = std::clamp(size.cols, kScreenCols, std::min(kMaxCols, limit_.cols));
  size.rows = std::clamp(size.rows, kScreenRows, std::min(kMaxRows, limit_.rows));
  return size;
}

bool Console::SizeChanged() {
  // Compares the clamped size, not the raw one, so a terminal larger than the limits does not
  // count as changed at every call.
  return fullScreen_ && !(SizeWanted() == ScreenSize{screen_.cols, screen_.rows});
}

// Adopts the new size and returns true when it differs. All windows are then closed and the grid
// is blank, so the caller has to open and draw everything again with new handles.
bool Console::TakeSize() {
  // The terminal's size is known once it is the full screen.
  EnsureFullScreen();
  const ScreenSize size = SizeWanted();
  if (size == ScreenSize{screen_.cols, screen_.rows}) return false;
  for (WindowRec& rec : windows_) {
    rec.open = false;
    // Saved cells belong to the old layout and must not be put back on the new one.
    rec.saved.clear();
  }
  for (int r = 0; r < kMaxRows; ++r) std::fill_n(screen_.cells[r], kMaxCols, Cell{});
  // A hidden cursor is stored as the row just below the screen. That row moves with the height:
  // hidden at 25 of 25 rows must become 50 of 50, or the cursor would turn up in row 25.
  const bool hidden = cursorRow_ == screen_.rows;
  screen_.cols = size.cols;
  screen_.rows = size.rows;
  if (hidden) cursorRow_ = screen_.rows;
  dirty_ = true;
  return true;
}

// Handles are slot numbers plus one, so 0 is never a window. A closed or out-of-range handle gives
// null, which the callers treat as nothing to do. The pointer must not be kept across OpenWindow,
// which may grow the vector and move the records.
Console::WindowRec* Console::Get(Window w) {
  if (w < 1 || w > static_cast<int>(windows_.size())) return nullptr;
  WindowRec& rec = windows_[static_cast<std::size_t>(w - 1)];
  return rec.open ? &rec : nullptr;
}

const Console::WindowRec* Console::Get(Window w) const {
  return const_cast<Console*>(this)->Get(w);
}

int Console::OpenWindowCount() const {
  return static_cast<int>(
      std::count_if(windows_.begin(), windows_.end(), [](const WindowRec& r) { return r.open; }));
}

// Clips to the screen, so windows may lie partly outside it.
void Console::PutCell(int col, int row, Cell c) {
  if (col < 0 || col >= screen_.cols || row < 0 || row >= screen_.rows) return;
  Cell& cell = screen_.cells[row][col];
  if (cell == c) return;
  cell = c;
  dirty_ = true;
}

// Full-screen mode begins with the first window; without a terminal the
// program is told once and goes no further.
void Console::EnsureFullScreen() {
  if (fullScreen_) return;
  if (!backend_.BeginFullScreen()) {
    if (onNoTerminal) onNoTerminal();
    return;
  }
  fullScreen_ = true;
  dirty_ = true;
}

Window Console::OpenWindow(int x, int y, int width, int height, std::uint8_t attr, bool save) {
  EnsureFullScreen();
  WindowRec rec;
  rec.left = x;
  rec.top = y;
  rec.right = x + width - 1;
  rec.bottom = y + height - 1;
  rec.col = x;
  rec.row = y;
  rec.attr = attr;
  rec.save = save;
  rec.open = true;
  if (save) {
    for (int r = rec.top; r <= rec.bottom; ++r) {
      for (int c = rec.left; c <= rec.right; ++c) {
        bool inside = r >= 0 && r < screen_.rows && c >= 0 && c < screen_.cols;
        // Cells off the screen are saved as blanks to keep one entry per window cell; CloseWindow
        // counts through them in the same row order. In a window 3 wide, the first cell of the
        // second row is saved[3].
        rec.saved.push_back(inside ? screen_.cells[r][c] : Cell{});
      }
    }
  }
  for (int r = rec.top; r <= rec.bottom; ++r) {
    for (int c = rec.left; c <= rec.right; ++c) PutCell(c, r, Cell{' ', attr});
  }
  // Reuse the first free slot so handles stay small over long runs.
  for (std::size_t i = 0; i < windows_.size(); ++i) {
    if (!windows_[i].open) {
      windows_[i] = std::move(rec);
      return static_cast<Window>(i + 1);
    }
  }
  windows_.push_back(std::move(rec));
  return static_cast<Window>(windows_.size());
}

void Console::CloseWindow(Window& w) {
  WindowRec* rec = Get(w);
  // The caller's handle is zeroed even when it was already stale, since its slot may later go to
  // another window.
  w = 0;
  if (!rec) return;
  std::size_t i = 0;
  for (int r = rec->top; r <= rec->bottom; ++r) {
    for (int c = rec->left; c <= rec->right; ++c) {
      // Without a saved picture the area becomes blanks in light grey on black.
      PutCell(c, r, rec->save ? rec->saved[i] : Cell{' ', 0x07});
      ++i;
    }
  }
  rec->open = false;
  rec->saved.clear();
  rec->saved.shrink_to_fit();
}

void Console::ClearWindow(Window w, std::uint8_t attr) {
  WindowRec* rec = Get(w);
  if (!rec) return;
  for (int r = rec->top; r <= rec->bottom; ++r) {
    for (int c = rec->left; c <= rec->right; ++c) PutCell(c, r, Cell{' ', attr});
  }
}

void Console::GotoXY(Window w, int col, int row) {
  WindowRec* rec = Get(w);
  if (!rec) return;
  rec->col = rec->left + col;
  rec->row = rec->top + row;
}

int Console::WhereX(Window w) const {
  const WindowRec* rec = Get(w);
  return rec ? rec->col - rec->left : 0;
}

int Console::WhereY(Window w) const {
  const WindowRec* rec = Get(w);
  return rec ? rec->row - rec->top : 0;
}

int Console::WindowLeft(Window w) const {
  const WindowRec* rec = Get(w);
  return rec ? rec->left : 0;
}

int Console::WindowTop(Window w) const {
  const WindowRec* rec = Get(w);
  return rec ? rec->top : 0;
}

// Text is cut at the right edge and never wraps. With right at 19 and the position at 17, five
// cells write three and leave the position at 20, where further writes do nothing until GotoXY.
void Console::WriteCells(Window w, std::span<const Cell> cells) {
  WindowRec* rec = Get(w);
  if (!rec || rec->col > rec->right) return;
  int room = rec->right - rec->col + 1;
  int n = std::min(room, static_cast<int>(cells.size()));
  for (int i = 0; i < n; ++i) PutCell(rec->col + i, rec->row, cells[static_cast<std::size_t>(i)]);
  rec->col += n;
}

void Console::SetAttr(Window w, int row, int fromCol, int toCol, std::uint8_t attr) {
  WindowRec* rec = Get(w);
  if (!rec) return;
  int r = rec->top + row;
  for (int c = rec->left + fromCol; c <= rec->left + toCol; ++c) {
    // The old character is read from the grid here, so the bounds are checked before PutCell does
    // its own clipping.
    if (c < 0 || c >= screen_.cols || r < 0 || r >= screen_.rows) continue;
    PutCell(c, r, Cell{screen_.cells[r][c].ch, attr});
  }
}

void Console::ScrollUp(Window w) {
  WindowRec* rec = Get(w);
  if (!rec) return;
  // Goes from the top down, so each row is read before it is overwritten; ScrollDown goes from the
  // bottom up for the same reason.
  for (int r = rec->top; r < rec->bottom; ++r) {
    for (int c = rec->left; c <= rec->right; ++c) {
      if (r + 1 < screen_.rows && r >= 0 && c >= 0 && c < screen_.cols)
        PutCell(c, r, screen_.cells[r + 1][c]);
    }
  }
  for (int c = rec->left; c <= rec->right; ++c) PutCell(c, rec->bottom, Cell{' ', rec->attr});
}

void Console::ScrollDown(Window w) {
  WindowRec* rec = Get(w);
  if (!rec) return;
  for (int r = rec->bottom; r > rec->top; --r) {
    for (int c = rec->left; c <= rec->right; ++c) {
      if (r - 1 >= 0 && r < screen_.rows && c >= 0 && c < screen_.cols)
        PutCell(c, r, screen_.cells[r - 1][c]);
    }
  }
  for (int c = rec->left; c <= rec->right; ++c) PutCell(c, rec->top, Cell{' ', rec->attr});
}

// The screen is handed to another program (or the program ends): blank it,
// show that, and leave full-screen mode so the terminal is plain text again.
void Console::ClearScreen() {
  for (int r = 0; r < screen_.rows; ++r) {
    for (int c = 0; c < screen_.cols; ++c) PutCell(c, r, Cell{});
  }
  cursorCol_ = 0;
  cursorRow_ = 0;
  if (fullScreen_) {
    // Must come before full-screen mode ends, because Flush does nothing outside it.
    Flush();
    backend_.EndFullScreen();
    fullScreen_ = false;
  }
  dirty_ = true;
}

// Foreground in the low four bits, background from bit 4, blink in bit 7: 15 on 1 gives 31 (0x1F),
// with blink 159 (0x9F). A background of 8 or more sets the same bit as blink.
std::uint8_t Console::MakeAttr(int fg, int bg, int blink) {
  return static_cast<std::uint8_t>((fg + 16 * bg + 128 * blink) & 0xFF);
}

bool Console::IsColour() {
  // Negative means not asked yet; the backend is asked once and the answer kept.
  if (colourKnown_ < 0) colourKnown_ = backend_.IsColour() ? 1 : 0;
  return colourKnown_ == 1;
}

void Console::SetBrightBackgrounds() {
  if (!IsColour()) return;
  if (!bright_) dirty_ = true;
  bright_ = true;
}

// Takes the window's position as it is now; later writes do not move the shown cursor until this
// is called again.
void Console::ShowCursor(Window w, CursorShape shape) {
  const WindowRec* rec = Get(w);
  if (!rec) return;
  cursorCol_ = rec->col;
  cursorRow_ = rec->row;
  cursorShape_ = shape;
  dirty_ = true;
}

void Console::HideCursor() {
  if (cursorRow_ != screen_.rows) dirty_ = true;
  cursorRow_ = screen_.rows;
}

// The DOS text pointer: the cell under it keeps its character and takes the
// inverse of its colours (the driver's default screen and cursor masks).
void Console::Flush() {
  if (!fullScreen_ || !dirty_) return;
  // The pointer is drawn into a copy, so the grid keeps the true colours and nothing has to be
  // restored when the mouse moves.
  shown_.cols = screen_.cols;
  shown_.rows = screen_.rows;
  for (int r = 0; r < screen_.rows; ++r) {
    std::copy_n(screen_.cells[r], screen_.cols, shown_.cells[r]);
  }
  Frame& shown = shown_;
  if (PointerVisible()) {
    // Mouse positions count eight units to a cell: x 20 is column 2.
    int col = mouse_.x / 8, row = mouse_.y / 8;
    if (col >= 0 && col < screen_.cols && row >= 0 && row < screen_.rows) {
      Cell& c = shown.cells[row][col];
      // Drops the intensity and blink bits, then inverts both colours: 0x07 becomes 0x70, 0x1F
      // becomes 0x60.
      c.attr = static_cast<std::uint8_t>((c.attr & 0x77) ^ 0x77);
    }
  }
  backend_.Present(shown, cursorCol_, cursorRow_, cursorShape_, bright_);
  dirty_ = false;
}

bool Console::KeyWaiting() {
  Flush();
  return !givenBack_.empty() || backend_.KeyWaiting();
}

int Console::ReadKeyCode() {
  Flush();
  if (!givenBack_.empty()) {
    const int code = givenBack_.front();
    givenBack_.erase(givenBack_.begin());
    return code;
  }
  return backend_.ReadKeyCode();
}

void Console::GiveBackKeys(const std::vector<int>& codes) {
  // Goes in front of keys already waiting, in the given order: giving back 1, 2 while 3 waits
  // reads as 1, 2, 3.
  givenBack_.insert(givenBack_.begin(), codes.begin(), codes.end());
}

bool Console::WaitForInput(int timeoutMs) {
  Flush();
  if (!givenBack_.empty()) return true;
  return backend_.WaitForInput(timeoutMs);
}

bool Console::MouseReset() {
  mousePresent_ = backend_.MouseReset();
  // The pointer starts hidden, one MouseShow away from the count of 0.
  hideCount_ = -1;
  dirty_ = true;
  return mousePresent_;
}

// Hides nest: after two MouseHide calls from 0 the count is -2, and two shows are needed. Shows
// beyond 0 are not counted, so a single hide then still takes effect.
void Console::MouseShow() {
  if (hideCount_ < 0) {
    ++hideCount_;
    dirty_ = true;
  }
}

void Console::MouseHide() {
  --hideCount_;
  dirty_ = true;
}

// Reading the mouse shows nothing by itself: what a pass drew, the pointer
// included, goes out in one frame at the pass's key poll or wait.
MouseState Console::MouseStatus() {
  MouseState m = backend_.MouseStatus();
  // Only movement changes the picture; a button press alone needs no new frame.
  if (m.x != mouse_.x || m.y != mouse_.y) dirty_ = true;
  mouse_ = m;
  return m;
}

TimeOfDay Console::Now() {
  return backend_.Now();
}

void Console::Bell() {
  backend_.Bell();
}

}  // namespace Tui
