// The pointer wrappers every mouse-reading screen uses, and the right-click
// action menu of the entry list.
#include "browser/mouse.h"

#include <string_view>
#include <vector>

#include "db/entry_types.h"
#include "db/lorlib.h"
#include "tui/keys.h"

namespace Browser {

namespace {

constexpr int kMenuWidth = 14;
constexpr int kMenuRows = 4;

struct MenuItem {
  std::string_view text;
  int key;
};

// One row per item, top to bottom; the key each gives is the browser's own key
// for that change, so the loop handles a menu choice exactly like the key.
constexpr MenuItem kItems[kMenuRows] = {
    {"Add Item", Keys::kIns},
    {"Amend Item", Keys::kAltA},
    {"Delete Item", Keys::kDel},
    {"Edit Page", Keys::kAltE},
};

bool ButtonsDown(const Tui::MouseState& m) {
  return (m.buttons & 3) != 0;
}

}  // namespace

void ShowPointer(Lor19::Display d) {
  if (d.pointer.present && !d.pointer.hiddenByTyping) d.con.MouseShow();
}

void HidePointer(Lor19::Display d) {
  if (d.pointer.present && !d.pointer.hiddenByTyping) d.con.MouseHide();
}

void WaitForButtonRelease(Lor19::Display d) {
  if (!d.pointer.present) return;
  Tui::MouseState m;
  do {
    m = d.con.MouseStatus();
    d.tk.UpdateClock();
    if (ButtonsDown(m)) d.tk.WaitForInputOrClock();
  } while (ButtonsDown(m));
}

void WaitForKeyOrLeftClick(Lor19::Display d) {
  bool left = false;
  int key = Keys::kNone;
  do {
    if (d.pointer.present) left = (d.con.MouseStatus().buttons & 1) != 0;
    key = d.tk.PollKey();
  } while (key == Keys::kNone && !left);
  if (left) WaitForButtonRelease(d);
}

Tui::MouseState NotePointer(Lor19::Display d) {
  const Tui::MouseState m = d.con.MouseStatus();
  d.pointer.last = MouseCell(m.x, m.y);
  return m;
}

PointerPass PollKeyAndPointer(Lor19::Display d, bool waitForKey) {
  PointerPass pass;
  pass.key = waitForKey ? d.tk.PollKey() : d.tk.PollKeyWithoutWaiting();
  if (pass.key != Keys::kNone) {
    HidePointer(d);
    d.pointer.hiddenByTyping = true;
  }
  if (!d.pointer.present) return pass;
  const Tui::MouseState m = d.con.MouseStatus();
  const Lor19::CellPosition cell = MouseCell(m.x, m.y);
  pass.column = cell.column;
  pass.row = cell.row;
  pass.left = (m.buttons & 1) != 0;
  pass.right = (m.buttons & 2) != 0;
  pass.wheel = m.wheel;
  if (cell != d.pointer.last || pass.left) {
    d.pointer.hiddenByTyping = false;
    ShowPointer(d);
    d.pointer.last = cell;
  }
  return pass;
}

int PopUpMenu(Lor19::Display d, int column, int row, std::uint32_t count,
              std::uint16_t bufferType) {
  Tui::Console& con = d.con;
  const Lor19::Attributes& attr = d.screen.attr;
  Lor19::CellPosition& last = d.pointer.last;

  HidePointer(d);
  d.pointer.hiddenByTyping = false;
  con.SetAttr(d.screen.header, 1, 0, con.Cols() - 1, attr.dimmedKeyBar);

  // Items 0..n-1 are enabled: only "Add Item" on an empty list, "Edit Page"
  // only for a text page.
  int enabled = 3;
  if (count == 0) {
    enabled = 1;
  } else if (LorLib::TypeRow(bufferType).menuEditPage) {
    enabled = 4;
  }
  auto itemAttr = [&](int item) { return item < enabled ? attr.panel : attr.disabledItem; };
  auto barAttr = [&](int item) { return item < enabled ? attr.keyBar : attr.dimmedKeyBar; };

  Tui::Window shadow = con.OpenWindow(column - 5, row + 1, kMenuWidth, kMenuRows, 0x00, true);
  Tui::Window menu = con.OpenWindow(column - 7, row, kMenuWidth, kMenuRows, attr.panel, true);
  for (int i = 0; i < kMenuRows; ++i) {
    con.GotoXY(menu, 1, i);
    d.tk.WriteText(menu, kItems[i].text, itemAttr(i));
  }

  last = {column, row};
  con.SetAttr(menu, 0, 0, kMenuWidth - 1, attr.keyBar);

  // Keys typed while the menu is up wait until it closes, and then reach the
  // browser; Esc is the menu's own and closes it at once.
  std::vector<int> held;
  auto close = [&] {
    con.CloseWindow(menu);
    con.CloseWindow(shadow);
    ShowPointer(d);
    con.GiveBackKeys(held);
  };

  // Only the pointer is read while the menu is up: leaving it by a single cell
  // closes it, a left click chooses the item under the pointer. The menu is
  // on the screen before the first reading, even for a click already made.
  con.Flush();
  for (;;) {
    while (con.KeyWaiting()) {
      const int key = con.ReadKeyCode();
      if (key == Keys::kEsc) {
        close();
        return Keys::kNone;
      }
      held.push_back(key);
    }
    Tui::MouseState m = con.MouseStatus();
    const Lor19::CellPosition cell = MouseCell(m.x, m.y);
    if (cell != last) {
      if (cell.column < column - 7 || cell.column > column + 6 || cell.row < row ||
          cell.row > row + 3) {
        close();
        return Keys::kNone;
      }
      if (cell.row != last.row) {
        int old = last.row - row;
        con.SetAttr(menu, old, 0, kMenuWidth - 1, itemAttr(old));
        con.SetAttr(menu, cell.row - row, 0, kMenuWidth - 1, barAttr(cell.row - row));
      }
      last = cell;
    }
    if (m.buttons & 1) {
      const int key = kItems[cell.row - row].key;
      WaitForButtonRelease(d);
      close();
      return key;
    }
    con.WaitForInput(-1);
  }
}

}  // namespace Browser
