// The entry list view of the browser dialog: one entry per row of the 60 x 16
// list window, the highlight bar on the current record, the scroll bar on the
// frame's right edge, and the key reader that turns keys and mouse actions
// into the browser loop's key codes.
//
// The list works on the topic level at the current depth and on entryCount of
// the open database. The paging, thumb and track arithmetic is kept apart from
// the drawing, in plain functions on a (current, first) pair.
#pragma once

#include <cstdint>

#include "core/app.h"
#include "db/filesys2.h"
#include "db/lorlib.h"

namespace Browser {

inline constexpr std::uint32_t kListRows = 16;
inline constexpr int kListColumns = 60;
inline constexpr std::uint32_t kMaxEntries = 65000;

// Screen cells of the mouse zones.
inline constexpr int kKeyBarRow = 1;
inline constexpr int kListTop = 5;  // list rows 0..15 are screen rows 5..20
inline constexpr int kListLeft = 10;
inline constexpr int kListRight = 69;
inline constexpr int kScrollColumn = 70;
inline constexpr int kScrollUpRow = 7;
inline constexpr int kScrollDownRow = 18;

// What one call of the browser loop owns and the list view works with: the
// open database file of the level on screen and the entry buffer.
struct BrowserSession {
  FileSys2::FileRec file;
  // The entry most recently read for display or opening (normally the
  // highlighted one), or what an entry form that was not accepted left in it.
  LorLib::Entry entry;
  // FALSE until the buffer has held an entry in this call of the loop.
  bool entryHeld = false;
  // The entry under the bar as it was last drawn: the one a delete or an amend
  // is about, whatever the file holds by then (another program may change it).
  LorLib::Entry highlighted;
};

// The highlighted record and the record on the first row of one level.
struct ListPosition {
  std::uint32_t current = 1;
  std::uint32_t first = 1;
  friend bool operator==(const ListPosition&, const ListPosition&) = default;
};

// --- arithmetic, without a screen

// Page up (used only when current > 1).
ListPosition PageUp(ListPosition p, std::uint32_t count);
// Page down (used only when current < count).
ListPosition PageDown(ListPosition p, std::uint32_t count);
// Ctrl+PgDn: the last entry on the last full page.
ListPosition LastPage(std::uint32_t count);
// Index 0..9 of the scroll bar's thumb in its ten-cell track.
int ThumbIndex(std::uint32_t current, std::uint32_t count);
// A left click on track row 8..17 (screen) of a list of more than 16 entries.
ListPosition TrackJump(ListPosition p, std::uint32_t count, int screenRow);
// The entry the bar goes to when the wheel turns by notches (negative up):
// kWheelStep entries a notch, within 1..count.
inline constexpr int kWheelStep = 3;
std::uint32_t WheelTarget(std::uint32_t current, std::uint32_t count, int notches);
// TRUE when the level's remembered position cannot be shown as it stands
// (current beyond the list, a window past the last full page, or a bar
// outside the window), so the level starts again at its first entry.
bool NeedsReset(ListPosition p, std::uint32_t count);

// The key-bar zone under a cell of row 1: 1 for columns 0..15, 2 for 17..22,
// 3 for 23..33, 0 for none.
int KeyBarZone(int column);

// --- drawing and reading, on the level at the current depth

void DrawRows(Lor19::App& app, BrowserSession& session);
void MoveHighlight(Lor19::App& app, BrowserSession& session, int delta);
void DrawScrollBar(Lor19::App& app);
int ReadBrowserKey(Lor19::App& app, BrowserSession& session);

}  // namespace Browser
