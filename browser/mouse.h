// Mouse routines shared by every screen that reads the mouse, and the pop-up
// action menu of the entry list.
#pragma once

#include "core/app.h"

namespace Browser {

// MouseShow / MouseHide, only with a mouse present and the pointer not hidden by typing.
void ShowPointer(Lor19::App& app);
void HidePointer(Lor19::App& app);
// With a mouse present, waits (keeping the clock up) until no button is down.
void WaitForButtonRelease(Lor19::App& app);
// A mouse position in driver units as a screen cell.
inline void MouseCell(int x, int y, int& column, int& row) {
  column = x / 8;
  row = y / 8;
}
// Shows the action menu at the clicked cell; sets key when an item is clicked.
void PopUpMenu(Lor19::App& app, int column, int row, int& key);

}  // namespace Browser
