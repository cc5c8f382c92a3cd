#include "browser/list_view.h"

#include <algorithm>
#include <string>

#include "browser/mouse.h"
#include "browser/screen.h"
#include "db/entry_types.h"
#include "db/pasfun.h"
#include "tui/keys.h"

namespace Browser {

namespace {

constexpr long kHundredthsPerDay = 24L * 60 * 60 * 100;
// The scroll arrows repeat while a button stays down, one step per pause.
constexpr long kRepeatPause = 5;

// Scroll bar cells in the frame window: the up arrow, the track cells (ten
// on the 80 x 25 screen), the down arrow, in the column right of the list;
// the thumb is drawn over the track.
constexpr int kBarTop = 4;
constexpr int kTrackTop = 5;
int BarColumn(const ListLayout& l) {
  return l.columns + 3;
}
int BarBottom(const ListLayout& l) {
  return kTrackTop + l.trackCells;
}
constexpr char kUpArrow = '\x18';
constexpr char kDownArrow = '\x19';
constexpr char kTrack = '\xB1';
constexpr char kThumb = '\xDB';

long HundredthsOf(const Tui::TimeOfDay& t) {
  return ((t.hours * 60L + t.minutes) * 60L + t.seconds) * 100L + t.hundredths;
}

// Waits for the next change of the clock's hundredths, then until more than
// the repeat pause has passed since that moment (across midnight as well).
// The waits sleep on the console's timer; input ends one early, never the pause.
void RepeatPause(Lor19::Display d) {
  const long before = HundredthsOf(d.con.Now());
  long start = before;
  while (start == before) {
    d.con.WaitForInput(1);
    start = HundredthsOf(d.con.Now());
  }
  for (;;) {
    long elapsed = (HundredthsOf(d.con.Now()) - start + kHundredthsPerDay) % kHundredthsPerDay;
    if (elapsed > kRepeatPause) return;
    d.con.WaitForInput(static_cast<int>((kRepeatPause + 1 - elapsed) * 10));
  }
}

// The row of the list window as it stands for entry: a blank, the Name in
// columns 1..18, the Description from column 19, on a wide list the File
// column, and blanks to the window's width.
std::string RowText(const LorLib::Entry& entry, int columns, std::string_view file) {
  std::string row = " ";
  row += entry.name.View();
  row.resize(19, ' ');
  row += entry.description.View();
  const int width = FileColumnWidth(columns);
  if (width > 0) {
    row.resize(kFileColumn, ' ');
    row += FitFileColumn(file, width);
  }
  row.resize(static_cast<std::size_t>(columns), ' ');
  return row;
}

// The keys every list in a terminal has, as the browser's own: Home and End
// are Ctrl+PgUp and Ctrl+PgDn, q and Q go back a level like Esc.
int ListKey(int key) {
  switch (key) {
    case Keys::kHome:
      return Keys::kCtrlPgUp;
    case Keys::kEnd:
      return Keys::kCtrlPgDn;
    case 'q':
    case 'Q':
      return Keys::kEsc;
    default:
      return key;
  }
}

}  // namespace

ListLayout LayoutFor(int screenCols, int screenRows) {
  ListLayout l;
  l.rows = static_cast<std::uint32_t>(screenRows - 9);
  l.columns = screenCols - 20;
  l.right = l.left + l.columns - 1;
  l.scrollColumn = screenCols - 10;
  l.scrollDownRow = l.top + static_cast<int>(l.rows) - 3;
  l.trackCells = static_cast<int>(l.rows) - 6;
  return l;
}

int FileColumnWidth(int columns) {
  return columns - kDescriptionEnd >= kFileColumnMin ? columns - kFileColumn - 1 : 0;
}

std::string FitFileColumn(std::string_view text, int width) {
  const auto w = static_cast<std::size_t>(width);
  if (text.size() <= w) return std::string(text);
  return "..." + std::string(text.substr(text.size() - (w - 3)));
}

ListLayout Layout(const Tui::Console& con) {
  return LayoutFor(con.Cols(), con.Rows());
}

ListPosition PageUp(ListPosition p, std::uint32_t count, std::uint32_t rows) {
  if (p.first > rows) return {p.current - rows, p.first - rows};
  if (count > rows && p.first != 1) return {rows, 1};
  return {1, 1};
}

ListPosition PageDown(ListPosition p, std::uint32_t count, std::uint32_t rows) {
  if (p.first + 2 * rows < count) return {p.current + rows, p.first + rows};
  if (count > rows) {
    const std::uint32_t lastFirst = count - (rows - 1);
    return {p.first < lastFirst ? lastFirst : count, lastFirst};
  }
  return {count, 1};
}

ListPosition LastPage(std::uint32_t count, std::uint32_t rows) {
  return {count, count > rows ? count - (rows - 1) : 1};
}

int ThumbIndex(std::uint32_t current, std::uint32_t count, int cells) {
  if (current == count) return cells - 1;
  if (current == 1) return 0;
  // Single precision: for every list of up to 65000 entries it gives the cell
  // that double precision gives.
  const float share =
      static_cast<float>(current) / static_cast<float>(count) * static_cast<float>(cells);
  const int p = static_cast<int>(share);
  return p > cells - 1 ? cells - 1 : p;
}

ListPosition TrackJump(ListPosition p, std::uint32_t count, int screenRow, std::uint32_t rows) {
  // The track's cells 0 .. cells - 1 start three rows below the list's top.
  const int cells = static_cast<int>(rows) - 6;
  const int cell = screenRow - (kListTop + 3);
  if (cell == 0) {
    if (p.current > 1) p = {1, 1};
  } else if (cell == cells - 1) {
    if (p.current < count) p = LastPage(count, rows);
  } else if (cells % 2 == 0 && cell == cells / 2 - 1) {
    // The cell above the middle of an even track.
    p.current = count / 2 - 1;
  } else {
    // The product is kept whole: 65000 entries on row 16 give 585000 / 10.
    const double product = static_cast<double>(count) * (cell + 1);
    p.current = static_cast<std::uint32_t>(product) / static_cast<std::uint32_t>(cells);
  }
  const std::uint32_t lastFirst = count - (rows - 1);
  p.first = p.current < lastFirst ? p.current : lastFirst;
  return p;
}

std::uint32_t WheelTarget(std::uint32_t current, std::uint32_t count, int notches) {
  if (count == 0) return current;
  const std::int64_t target =
      static_cast<std::int64_t>(current) + static_cast<std::int64_t>(notches) * kWheelStep;
  if (target < 1) return 1;
  if (target > count) return count;
  return static_cast<std::uint32_t>(target);
}

bool NeedsReset(ListPosition p, std::uint32_t count, std::uint32_t rows) {
  if (p.current > count) return true;
  if (count > rows && p.first + (rows - 1) > count) return true;
  // A position restored from outside (the history file) may not describe a
  // bar inside the window at all.
  return p.current == 0 || p.first == 0 || p.first > p.current || p.current > p.first + (rows - 1);
}

ListPosition Showing(ListPosition p, std::uint32_t count, std::uint32_t rows) {
  const std::uint32_t lastFirst = count > rows ? count - (rows - 1) : 1;
  if (p.first >= 1 && p.first <= p.current && p.current <= p.first + (rows - 1) &&
      p.first <= lastFirst) {
    return p;
  }
  if (p.current <= rows) return {p.current, 1};
  return {p.current, std::min(p.current, lastFirst)};
}

ListPosition Refit(ListPosition p, std::uint32_t count, std::uint32_t rows) {
  if (count == 0 || p.current == 0 || p.current > count) return {1, 1};
  if (p.first == 0 || p.first > p.current) p.first = p.current;
  if (p.current > p.first + (rows - 1)) p.first = p.current - (rows - 1);
  const std::uint32_t lastFirst = count > rows ? count - (rows - 1) : 1;
  if (p.first > lastFirst) p.first = lastFirst;
  return p;
}

int KeyBarZone(int column) {
  return BrowserKeyBar(0).ZoneAt(column);
}

ListPosition LevelRows::Position() {
  return app_.st.path.Current().Position();
}

void LevelRows::SetPosition(ListPosition p) {
  app_.st.path.Current().SetPosition(p);
}

const LorLib::Entry& LevelRows::Read(std::uint32_t n) {
  app_.db.ReadEntry(session_.file, n, session_.entry);
  session_.entryHeld = true;
  return session_.entry;
}

void LevelRows::Highlighted(const LorLib::Entry& entry) {
  session_.highlighted = entry;
  ShowTypeLabel(app_, entry.Type());
}

std::string LevelRows::FileShown(std::uint32_t, const LorLib::Entry& entry) {
  const LorLib::EntryTypeRow& row = LorLib::TypeRow(entry.Type());
  const bool program = row.TemplateFor(LorLib::Purpose::kView) == LorLib::CommandTemplate::kProgram;
  if (program && !row.compressed) return entry.file.ToString();
  const std::string_view database = app_.st.path.Current().databaseFileName.View();
  Lor19::Text128 path(LorLib::EntryFilePath(entry.file.View(), database));
  // A page's file is what follows the first word when the File holds more
  // than one (a compressed entry's archive), as the opener checks it.
  if (entry.Type() != LorLib::kTopic && PasFun::CountWords(path.View()) > 1) {
    Lor19::Text128 first;
    PasFun::TakeFirstWord(path, first);
  }
  const auto host = app_.host.MapPath(path.View());
  return host ? app_.host.DosText(*host) : path.ToString();
}

void LevelRows::DrawKeyBar() {
  Browser::DrawKeyBar(app_);
}

void DrawRows(Lor19::Display d, ListRows& rows) {
  const std::uint32_t count = rows.Count();
  const ListPosition p = rows.Position();
  if (count == 0 || p.first > count) return;
  const ListLayout l = Layout(d.con);
  std::uint32_t n = count - p.first;
  if (n > l.rows - 1) n = l.rows - 1;
  for (std::uint32_t i = p.first; i <= p.first + n; ++i) {
    const LorLib::Entry& entry = rows.Read(i);
    d.con.GotoXY(d.screen.list, 0, static_cast<int>(i - p.first));
    const std::string file = FileColumnWidth(l.columns) > 0 ? rows.FileShown(i, entry) : "";
    d.tk.WriteText(d.screen.list, RowText(entry, l.columns, file), d.screen.attr.list);
  }
  DrawScrollBar(d, rows);
}

void MoveHighlight(Lor19::Display d, ListRows& rows, int delta) {
  const std::uint32_t count = rows.Count();
  if (count == 0) return;
  ListPosition p = rows.Position();
  const Tui::Window list = d.screen.list;
  const auto& attr = d.screen.attr;
  const ListLayout l = Layout(d.con);

  d.con.SetAttr(list, static_cast<int>(p.current - p.first), 0, BarColumns(l) - 1, attr.list);
  p.current = static_cast<std::uint32_t>(static_cast<std::int64_t>(p.current) + delta);
  if (p.current < p.first) {
    d.con.ScrollDown(list);
    --p.first;
  } else if (p.current > p.first + (l.rows - 1)) {
    d.con.ScrollUp(list);
    ++p.first;
  }
  rows.SetPosition(p);

  const LorLib::Entry& entry = rows.Read(p.current);
  const int row = static_cast<int>(p.current - p.first);
  d.con.GotoXY(list, 1, row);
  d.tk.WriteText(list, entry.name.View(), attr.list);
  d.con.GotoXY(list, 19, row);
  d.tk.WriteText(list, entry.description.View(), attr.list);
  if (const int width = FileColumnWidth(l.columns); width > 0) {
    d.con.GotoXY(list, kFileColumn, row);
    d.tk.WriteText(list, FitFileColumn(rows.FileShown(p.current, entry), width), attr.list);
  }
  d.con.SetAttr(list, row, 0, BarColumns(l) - 1, attr.highlight);

  rows.Highlighted(entry);
  DrawScrollBar(d, rows);
}

void DrawScrollBar(Lor19::Display d, ListRows& rows) {
  const std::uint32_t count = rows.Count();
  const ListLayout l = Layout(d.con);
  if (count <= l.rows) return;
  const Tui::Window frame = d.screen.frame;
  const auto& attr = d.screen.attr;
  const int p = ThumbIndex(rows.Position().current, count, l.trackCells);
  auto put = [&](int row, char ch, std::uint8_t a) {
    d.con.GotoXY(frame, BarColumn(l), row);
    d.tk.WriteText(frame, std::string_view(&ch, 1), a);
  };
  put(kBarTop, kUpArrow, attr.keyBar);
  for (int row = kTrackTop; row < BarBottom(l); ++row) put(row, kTrack, attr.keyBar);
  put(BarBottom(l), kDownArrow, attr.keyBar);
  put(kTrackTop + p, kThumb, attr.keyBarHot);
}

void EraseScrollBar(Lor19::Display d) {
  const Tui::Window frame = d.screen.frame;
  const char edge = '\xB3';
  const ListLayout l = Layout(d.con);
  for (int row = kBarTop; row <= BarBottom(l); ++row) {
    d.con.GotoXY(frame, BarColumn(l), row);
    d.tk.WriteText(frame, std::string_view(&edge, 1), d.screen.attr.frameBright);
  }
}

bool MoveInList(Lor19::Display d, ListRows& rows, int key) {
  const std::uint32_t count = rows.Count();
  const ListPosition p = rows.Position();
  const std::uint32_t shown = Layout(d.con).rows;
  auto jump = [&](ListPosition to) {
    rows.SetPosition(to);
    DrawRows(d, rows);
    MoveHighlight(d, rows, 0);
  };
  switch (key) {
    case Keys::kUp:
      if (p.current > 1) MoveHighlight(d, rows, -1);
      return true;
    case Keys::kDown:
      if (p.current < count) MoveHighlight(d, rows, +1);
      return true;
    case Keys::kPgUp:
      if (p.current > 1) jump(PageUp(p, count, shown));
      return true;
    case Keys::kPgDn:
      if (p.current < count) jump(PageDown(p, count, shown));
      return true;
    case Keys::kCtrlPgUp:
      if (count > 0 && p.current > 1) jump({1, 1});
      return true;
    case Keys::kCtrlPgDn:
      if (count > 0 && p.current < count) jump(LastPage(count, shown));
      return true;
    default:
      return false;
  }
}

bool MoveInList(Lor19::Display d, ListRows& rows, const ListInput& input) {
  const std::uint32_t count = rows.Count();
  const ListPosition p = rows.Position();
  switch (input.kind) {
    case ListInput::Kind::kKey:
      return MoveInList(d, rows, input.key);
    case ListInput::Kind::kRowClick: {
      const std::uint32_t n = p.first + static_cast<std::uint32_t>(input.row);
      if (n <= count) {
        d.con.SetAttr(d.screen.list, static_cast<int>(p.current - p.first), 0,
                      BarColumns(Layout(d.con)) - 1, d.screen.attr.list);
        rows.SetPosition({n, p.first});
        MoveHighlight(d, rows, 0);
      }
      return true;
    }
    case ListInput::Kind::kWheel: {
      // The wheel moves the bar as the arrow keys would.
      const std::uint32_t target = WheelTarget(p.current, count, input.notches);
      if (target != p.current) {
        HidePointer(d);
        while (rows.Position().current < target) MoveHighlight(d, rows, +1);
        while (rows.Position().current > target) MoveHighlight(d, rows, -1);
        ShowPointer(d);
      }
      return true;
    }
    case ListInput::Kind::kTrack: {
      const ListPosition jumped = TrackJump(p, count, input.cell.row, Layout(d.con).rows);
      // The window is redrawn whenever either record moved: a jump can keep
      // the bar's entry and still move the first shown record.
      if (jumped.current != p.current || jumped.first != p.first) {
        rows.SetPosition(jumped);
        HidePointer(d);
        DrawRows(d, rows);
        MoveHighlight(d, rows, 0);
        ShowPointer(d);
      }
      return true;
    }
    default:
      return false;
  }
}

ListInput ListReader::Open(ListInput input) {
  open_ = true;
  return input;
}

ListInput ListReader::Close(Lor19::Display d, ListInput input, bool repeat) {
  open_ = false;
  const bool gave = input.kind != ListInput::Kind::kNone;
  if (d.pointer.present && gave && !repeat) WaitForButtonRelease(d);
  if (d.pointer.present && repeat) RepeatPause(d);
  HidePointer(d);
  return input;
}

void ListReader::Acted(Lor19::Display d, int key) {
  if (!open_) return;
  if (key == Keys::kNone && openWaits_) return;
  Close(d, key == Keys::kNone ? ListInput{} : ListInput::Key(key));
}

ListInput ListReader::Read(Lor19::Display d, ListRows& rows) {
  const bool mouse = d.pointer.present;
  // A gesture left open by a reader that did not wait ends before the next.
  if (open_ && !openWaits_) Acted(d);
  int wheel = 0;  // notches turned and not yet handed out
  bool buttonDown = false;
  if (!open_) {
    if (!findBox_) hovered_ = 0;
    if (mouse && wait) {
      const Tui::MouseState m = NotePointer(d);
      wheel = m.wheel;
      ShowPointer(d);
      buttonDown = (m.buttons & 3) != 0;
    } else if (mouse) {
      // A reader called again and again between slices of work reads the
      // mouse in its pass only: a press read here would be gone by then.
      ShowPointer(d);
    }
    openWaits_ = wait;
  }
  open_ = false;
  const IOLib::KeyBar keyBar = BrowserKeyBar(d.screen.header);
  int key = 0;
  Lor19::CellPosition cell;  // the pointer's, as the last pass saw it
  auto keyInput = [&cell](int k) {
    ListInput input = ListInput::Key(k);
    input.cell = cell;
    return input;
  };
  do {
    if (d.con.SizeChanged()) {
      ListInput input;
      input.kind = ListInput::Kind::kResized;
      return Close(d, input);
    }
    // A button still down (on a scroll arrow it repeats) is work at hand: the
    // first pass reads it before any wait for input.
    const PointerPass pass = PollKeyAndPointer(d, !buttonDown && openWaits_);
    key = findBox_ ? pass.key : ListKey(pass.key);
    buttonDown = false;
    if (!mouse) continue;

    const int column = pass.column;
    const int row = pass.row;
    cell = {column, row};
    wheel += pass.wheel;

    const int zone = keyBar.ZoneUnder(d.con, column, row);
    if (!pass.left && !pass.right) {
      if (zone != 0 && zone != hovered_) {
        HidePointer(d);
        rows.DrawKeyBar();
        keyBar.Light(d.con, zone, d.screen.attr.keyPress);
        ShowPointer(d);
        hovered_ = zone;
      } else if (zone == 0 && hovered_ != 0) {
        HidePointer(d);
        rows.DrawKeyBar();
        ShowPointer(d);
        hovered_ = 0;
      }
    }
    // A key typed in this same pass is not overwritten by the button; a button
    // still held is seen again by the next pass.
    if (key != 0) continue;

    ListInput input;
    input.cell = cell;
    if (wheel != 0) {
      input.kind = ListInput::Kind::kWheel;
      input.notches = wheel;
      return Open(input);
    }
    const std::uint32_t count = rows.Count();
    const ListPosition p = rows.Position();
    const ListLayout l = Layout(d.con);
    const bool onList = row >= l.top && row < l.top + static_cast<int>(l.rows) &&
                        column >= l.left && column <= l.right;
    const bool onScrollBar = column == l.scrollColumn && count > l.rows;
    input.row = row - l.top;
    if (pass.left) {
      if (zone != 0) {
        key = keyBar.Key(zone);
      } else if (onList) {
        if (static_cast<std::uint32_t>(input.row) == p.current - p.first) {
          key = Keys::kEnter;
        } else {
          input.kind = ListInput::Kind::kRowClick;
          return Close(d, input);
        }
      } else if (onScrollBar) {
        // The scroll arrows repeat while their button stays down.
        if (row == l.scrollUpRow) {
          if (p.current > 1) return Close(d, keyInput(Keys::kUp), true);
        } else if (row == l.scrollDownRow) {
          if (p.current < count) return Close(d, keyInput(Keys::kDown), true);
        } else if (row > l.scrollUpRow && row < l.scrollDownRow) {
          input.kind = ListInput::Kind::kTrack;
          return Open(input);
        }
      }
    } else if (pass.right) {
      if (onList) {
        input.kind = findBox_ ? ListInput::Kind::kRowClick : ListInput::Kind::kRowMenu;
        return findBox_ ? Close(d, input) : Open(input);
      }
      if (column == l.scrollColumn && row == l.scrollUpRow) {
        if (p.current > 1) return Close(d, keyInput(Keys::kPgUp), true);
      } else if (column == l.scrollColumn && row == l.scrollDownRow) {
        if (p.current < count) return Close(d, keyInput(Keys::kPgDn), true);
      }
    }
  } while (key == 0 && openWaits_);

  return Close(d, key == 0 ? ListInput{} : keyInput(key));
}

}  // namespace Browser
