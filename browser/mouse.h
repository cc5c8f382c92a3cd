// Mouse routines shared by every screen that reads the mouse, and the pop-up
// action menu of the entry list.
#pragma once

#include <cstdint>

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
// One pass of a key wait that follows the pointer: PollKey and, with a mouse,
// the pointer's cell and buttons. A key hides the pointer and marks it hidden
// by typing; a pointer that moved, or a left button down, shows it again and
// becomes the last pointer cell. Without a mouse only key is filled in.
struct PointerPass {
  int key = 0;
  int column = 0;
  int row = 0;
  bool left = false;
};
PointerPass PollKeyAndPointer(Lor19::App& app);
// Shows the action menu at the clicked cell; sets key when an item is clicked
// and leaves it unchanged when the pointer leaves the menu. bufferType is the
// Type in the browser's entry buffer: with a non-empty list, "Edit Page" is
// enabled only for a Lor Page (Text file).
void PopUpMenu(Lor19::App& app, int column, int row, std::uint16_t bufferType, int& key);

}  // namespace Browser
