// The entry list view of the browser dialog: one entry per row of the list
// window (60 x 16 on the 80 x 25 screen, growing with a larger one), the highlight bar on the
// current record, the scroll bar on the frame's right edge, and the reader that turns keys and
// mouse actions into list inputs, values that the browser loop and the find box act on.
//
// The list shows rows of a ListRows: the topic level at the current depth
// with the count of its open database (LevelRows), or the find box's results.
// The paging, thumb and track arithmetic is kept apart from the drawing, in
// plain functions on a (current, first) pair.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/app.h"
#include "db/filesys2.h"
#include "db/lorlib.h"

namespace Browser {

// The list on the 80 x 25 screen.
inline constexpr std::uint32_t kListRows = 16;
inline constexpr int kListColumns = 60;
inline constexpr std::uint32_t kMaxEntries = 65000;

// Screen cells of the mouse zones on the 80 x 25 screen.
inline constexpr int kListTop = 5;  // list rows 0..15 are screen rows 5..20
inline constexpr int kListLeft = 10;
inline constexpr int kListRight = 69;
inline constexpr int kScrollColumn = 70;
inline constexpr int kScrollUpRow = 7;
inline constexpr int kScrollDownRow = 18;

// Where the list box stands on a screen of a size: the frame keeps the 80 x
// 25 margins at the screen's edges (7 columns left and right, the header and
// a row above, two rows below), so a screen of W x H shows H - 9 rows of
// W - 20 columns, and the scroll bar's track, between its arrows two rows in
// from the list's ends, has H - 15 cells.
struct ListLayout {
  std::uint32_t rows = kListRows;
  int columns = kListColumns;
  int top = kListTop;
  int left = kListLeft;
  int right = kListRight;
  int scrollColumn = kScrollColumn;
  int scrollUpRow = kScrollUpRow;
  int scrollDownRow = kScrollDownRow;
  int trackCells = 10;
};
ListLayout LayoutFor(int screenCols, int screenRows);

// The File column of a list window of columns columns: from column 61 (one
// blank after the longest Description, 41 characters from column 19) to one
// short of the window's right edge, shown when the window leaves at least 20
// columns beside the Description; 0 wide otherwise.
inline constexpr int kDescriptionEnd = 60;
inline constexpr int kFileColumn = kDescriptionEnd + 1;
inline constexpr int kFileColumnMin = 20;
int FileColumnWidth(int columns);
// A text in the File column's width: whole, or cut from the left with "..."
// in front.
std::string FitFileColumn(std::string_view text, int width);
// The columns the bar lights: the Name and the Description, as wide as on an
// 80-column screen, so a wide list's File column stays in the list's colour
// beside it (and a move of the bar sends no path again).
inline int BarColumns(const ListLayout& l) {
  return l.columns < kDescriptionEnd ? l.columns : kDescriptionEnd;
}
// The layout of the screen as it was set up.
ListLayout Layout(const Tui::Console& con);

// What one call of the browser loop owns and the list view works with: the
// open database file of the level on screen and the entry buffer.
struct BrowserSession {
  LorLib::DatabaseFile file;
  // The entry most recently read for display or opening (normally the
  // highlighted one), or what an entry form that was not accepted left in it.
  LorLib::Entry entry;
  // false until the buffer has held an entry in this call of the loop.
  bool entryHeld = false;
  // The entry under the bar as it was last drawn: the one a delete or an amend
  // is about, whatever the file holds by then (another program may change it).
  LorLib::Entry highlighted;
};

// The (current, first) pair the topic levels keep, used for every list box.
using Lor19::ListPosition;

// --- arithmetic, without a screen

// Each works over a window of rows rows (16 on the 80 x 25 screen).
// Page up (used only when current > 1).
ListPosition PageUp(ListPosition p, std::uint32_t count, std::uint32_t rows = kListRows);
// Page down (used only when current < count).
ListPosition PageDown(ListPosition p, std::uint32_t count, std::uint32_t rows = kListRows);
// Ctrl+PgDn: the last entry on the last full page.
ListPosition LastPage(std::uint32_t count, std::uint32_t rows = kListRows);
// Index 0..cells-1 of the scroll bar's thumb in its track of cells cells.
int ThumbIndex(std::uint32_t current, std::uint32_t count, int cells = 10);
// A left click on a track row (screen; 8..17 on the 80 x 25 screen) of a
// list of more than rows entries.
ListPosition TrackJump(ListPosition p, std::uint32_t count, int screenRow,
                       std::uint32_t rows = kListRows);
// The entry the bar goes to when the wheel turns by notches (negative up):
// kWheelStep entries a notch, within 1..count.
inline constexpr int kWheelStep = 3;
std::uint32_t WheelTarget(std::uint32_t current, std::uint32_t count, int notches);
// true when the level's remembered position cannot be shown as it stands
// (current beyond the list, a window past the last full page, or a bar
// outside the window), so the level starts again at its first entry.
bool NeedsReset(ListPosition p, std::uint32_t count, std::uint32_t rows = kListRows);

// The window that shows the bar on current: p.first kept when its window
// shows the bar as the list stands, else the first page when the bar is on
// it, else the bar on the top row (or on the last full page).
ListPosition Showing(ListPosition p, std::uint32_t count, std::uint32_t rows = kListRows);

// The window for a list box of another height (the screen was resized, or
// built again at another size): the bar stays on current and as many of the
// rows shown before as fit stay, the window moving down only as far as the
// bar needs and up only as far as the list's end asks.
ListPosition Refit(ListPosition p, std::uint32_t count, std::uint32_t rows);

// The key-bar zone under a column of the key bar's row: 1 going back (Esc),
// 2 leaving (Alt X), 3 help (F1), 4 the find keys; 0 for none.
int KeyBarZone(int column);

// --- what a list box shows

// The rows of a list box, numbered 1..Count(), and where its bar stands.
class ListRows {
 public:
  virtual std::uint32_t Count() = 0;
  virtual ListPosition Position() = 0;
  virtual void SetPosition(ListPosition p) = 0;
  // Reads row n into the list's entry buffer and returns it.
  virtual const LorLib::Entry& Read(std::uint32_t n) = 0;
  // The bar has just been drawn on the current row, whose entry is entry:
  // the key bar's label names it.
  virtual void Highlighted(const LorLib::Entry& entry) = 0;
  // The entry buffer as it stands (the pop-up menu asks its Type).
  virtual const LorLib::Entry& Buffer() = 0;
  // Draws the key bar with this list's label.
  virtual void DrawKeyBar() = 0;
  // What row n, whose entry is entry, shows right of the Description on a
  // wide list (FileColumnWidth).
  virtual std::string FileShown(std::uint32_t n, const LorLib::Entry& entry) {
    (void)n;
    (void)entry;
    return {};
  }

 protected:
  ~ListRows() = default;
};

// The topic level at the current depth: its open database and the session's
// entry buffer; the label is the entry's type.
class LevelRows final : public ListRows {
 public:
  LevelRows(Lor19::App& app, BrowserSession& session) : app_(app), session_(session) {}
  std::uint32_t Count() override { return session_.file.count; }
  ListPosition Position() override;
  void SetPosition(ListPosition p) override;
  const LorLib::Entry& Read(std::uint32_t n) override;
  void Highlighted(const LorLib::Entry& entry) override;
  const LorLib::Entry& Buffer() override { return session_.entry; }
  void DrawKeyBar() override;
  // The entry's File as the host path it names: a topic's database file, a
  // page's file, a compressed entry's archive; a Program's command line as
  // stored.
  std::string FileShown(std::uint32_t n, const LorLib::Entry& entry) override;

 private:
  Lor19::App& app_;
  BrowserSession& session_;
};

// One reading of a list box's input.
struct ListInput {
  enum class Kind {
    kNone,      // nothing came (a reader that does not wait), or a menu left unused
    kKey,       // key: typed, or a click that stands for a key (a key-bar zone,
                // the bar's own row for Enter, a scroll arrow)
    kRowClick,  // row: a left click on a list row other than the bar's
    kRowMenu,   // row: a right click on a list row, which opens the row menu
    kWheel,     // notches: the wheel turned (negative up)
    kTrack,     // a left click on the scroll bar's track (cell.row its screen row)
    kResized,   // the terminal has another size: the screen is to be built again
  };
  Kind kind = Kind::kNone;
  int key = 0;
  int row = 0;  // the list row 0 .. rows shown - 1, counted from the top of the window
  int notches = 0;
  Lor19::CellPosition cell;  // the pointer's screen cell when it was read (with a mouse)

  static ListInput Key(int key) {
    ListInput input;
    input.kind = Kind::kKey;
    input.key = key;
    return input;
  }
  static ListInput RowClick(int row) {
    ListInput input;
    input.kind = Kind::kRowClick;
    input.row = row;
    return input;
  }
};

// Reads the keys and the mouse of a list box on screen, one ListInput a call,
// and lights the key-bar zone under the pointer; it moves nothing itself.
//
// A gesture of the mouse on the list (the wheel, a track click, a right click
// on a row) is handed out while its reading is still open: the pointer shows
// and a button may still be down. The caller acts on it, then calls Acted
// with the key its action gave (the menu's choice) or none: a reader that
// waits goes on with the same reading at the next Read, one that does not
// wait ends it there.
class ListReader {
 public:
  // The find box's reader: typed characters are its text, so Home, End and q
  // stay keys of its line editor; a right click on a row is read as a click
  // there (no menu: the box makes no change); the zone lit under the
  // pointer is kept from one reading to the next, since its readings come
  // between slices of work.
  explicit ListReader(bool findBox = false) : findBox_(findBox) {}

  // false: one pass without waiting, kNone when nothing came (a box with work
  // of its own at hand checks the input between its slices of work); the
  // mouse is then read in the pass only.
  bool wait = true;

  ListInput Read(Lor19::Display d, ListRows& rows);
  void Acted(Lor19::Display d, int key = 0);

 private:
  // Ends the reading: the button's release is waited for after a click that
  // gave something (a scroll arrow's click repeats instead, at its pace), and
  // the pointer is hidden.
  ListInput Close(Lor19::Display d, ListInput input, bool repeat = false);
  ListInput Open(ListInput input);

  bool findBox_;
  bool open_ = false;       // a gesture was handed out and its reading goes on
  bool openWaits_ = false;  // the open reading is one that waits
  int hovered_ = 0;         // the key-bar zone lit under the pointer, 0 none
};

// --- drawing and reading

void DrawRows(Lor19::Display d, ListRows& rows);
void MoveHighlight(Lor19::Display d, ListRows& rows, int delta);
void DrawScrollBar(Lor19::Display d, ListRows& rows);
// The sunken box's edge where the scroll bar was, for a list that no longer
// scrolls (drawn without the rest of the box, which a window may cover).
void EraseScrollBar(Lor19::Display d);
// Applies a movement key (Up, Down, PgUp, PgDn, Ctrl+PgUp, Ctrl+PgDn) to the
// list on screen by the list's rules, redrawing what it changed; false for
// any other key.
bool MoveInList(Lor19::Display d, ListRows& rows, int key);
// The same for an input: a movement key, a row click (the bar goes to the row;
// a row below the last entry does nothing), the wheel (the bar moves and stops
// at the ends of the list) or a track click (the bar jumps); false for any
// other input.
bool MoveInList(Lor19::Display d, ListRows& rows, const ListInput& input);

// The same on the level at the current depth.
inline void DrawRows(Lor19::App& app, BrowserSession& session) {
  LevelRows rows(app, session);
  DrawRows(app, rows);
}
inline void MoveHighlight(Lor19::App& app, BrowserSession& session, int delta) {
  LevelRows rows(app, session);
  MoveHighlight(app, rows, delta);
}

}  // namespace Browser
