// The pointer wrappers every mouse-reading screen uses, and the right-click
// action menu of the entry list.
#include "browser/mouse.h"

#include <string_view>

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

void ShowPointer(Lor19::App& app) {
  if (app.st.mousePresent && !app.st.pointerHiddenByTyping) app.con.MouseShow();
}

void HidePointer(Lor19::App& app) {
  if (app.st.mousePresent && !app.st.pointerHiddenByTyping) app.con.MouseHide();
}

void WaitForButtonRelease(Lor19::App& app) {
  if (!app.st.mousePresent) return;
  Tui::MouseState m;
  do {
    m = app.con.MouseStatus();
    app.tk.UpdateClock();
    if (ButtonsDown(m)) app.tk.WaitForInputOrClock();
  } while (ButtonsDown(m));
}

PointerPass PollKeyAndPointer(Lor19::App& app) {
  PointerPass pass;
  pass.key = app.tk.PollKey();
  if (pass.key != Keys::kNone) {
    HidePointer(app);
    app.st.pointerHiddenByTyping = true;
  }
  if (!app.st.mousePresent) return pass;
  const Tui::MouseState m = app.con.MouseStatus();
  MouseCell(m.x, m.y, pass.column, pass.row);
  pass.left = (m.buttons & 1) != 0;
  if (pass.column != app.lastMouse.column || pass.row != app.lastMouse.row || pass.left) {
    app.st.pointerHiddenByTyping = false;
    ShowPointer(app);
    app.lastMouse = {pass.column, pass.row};
  }
  return pass;
}

void PopUpMenu(Lor19::App& app, int column, int row, std::uint16_t bufferType, int& key) {
  Tui::Console& con = app.con;
  const Attributes& attr = app.screen.attr;

  HidePointer(app);
  app.st.pointerHiddenByTyping = false;
  con.SetAttr(app.screen.header, 1, 0, 79, attr.dimmedKeyBar);

  // Items 0..n-1 are enabled: only "Add Item" on an empty list, "Edit Page"
  // only for a text page.
  int enabled = 3;
  if (app.db.entryCount == 0) {
    enabled = 1;
  } else if (bufferType == LorLib::kLorPage) {
    enabled = 4;
  }
  auto itemAttr = [&](int item) { return item < enabled ? attr.panel : attr.disabledItem; };
  auto barAttr = [&](int item) { return item < enabled ? attr.keyBar : attr.dimmedKeyBar; };

  Tui::Window shadow = con.OpenWindow(column - 5, row + 1, kMenuWidth, kMenuRows, 0x00, true);
  Tui::Window menu = con.OpenWindow(column - 7, row, kMenuWidth, kMenuRows, attr.panel, true);
  for (int i = 0; i < kMenuRows; ++i) {
    con.GotoXY(menu, 1, i);
    app.tk.WriteText(menu, kItems[i].text, itemAttr(i));
  }

  app.lastMouse = {column, row};
  con.SetAttr(menu, 0, 0, kMenuWidth - 1, attr.keyBar);

  auto close = [&] {
    con.CloseWindow(menu);
    con.CloseWindow(shadow);
    ShowPointer(app);
  };

  // Only the pointer is read while the menu is up: leaving it by a single cell
  // closes it, a left click chooses the item under the pointer. The menu is
  // on the screen before the first reading, even for a click already made.
  con.Flush();
  for (;;) {
    Tui::MouseState m = con.MouseStatus();
    int c = 0;
    int r = 0;
    MouseCell(m.x, m.y, c, r);
    if (c != app.lastMouse.column || r != app.lastMouse.row) {
      if (c < column - 7 || c > column + 6 || r < row || r > row + 3) {
        close();
        return;
      }
      if (r != app.lastMouse.row) {
        int old = app.lastMouse.row - row;
        con.SetAttr(menu, old, 0, kMenuWidth - 1, itemAttr(old));
        con.SetAttr(menu, r - row, 0, kMenuWidth - 1, barAttr(r - row));
      }
      app.lastMouse = {c, r};
    }
    if (m.buttons & 1) {
      key = kItems[r - row].key;
      WaitForButtonRelease(app);
      close();
      return;
    }
    con.WaitForInput(-1);
  }
}

}  // namespace Browser
