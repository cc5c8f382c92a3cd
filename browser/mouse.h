// Mouse routines shared by every screen that reads the mouse, and the pop-up
// action menu of the entry list.
#pragma once

#include <cstdint>

#include "core/screen_state.h"
#include "tui/console.h"

namespace Browser {

// MouseShow / MouseHide, only with a mouse present and the pointer not hidden by typing.
void ShowPointer(Lor19::Display d);
void HidePointer(Lor19::Display d);
// With a mouse present, waits (keeping the clock up) until no button is down.
void WaitForButtonRelease(Lor19::Display d);
// Waits for any key, which is dropped, or (with a mouse) a left click, whose
// release is waited for as well so that the click does not reach the screen
// below.
void WaitForKeyOrLeftClick(Lor19::Display d);
// A mouse position in driver units as a screen cell.
inline Lor19::CellPosition MouseCell(int x, int y) {
  return {x / 8, y / 8};
}
// Reads the mouse (there must be one) and takes the pointer's cell as the last
// seen, so that the passes after it see a move from there only.
Tui::MouseState NotePointer(Lor19::Display d);
// One pass of a key wait that follows the pointer: PollKey (or, with
// waitForKey false, PollKeyWithoutWaiting) and, with a mouse, the pointer's
// cell, buttons and wheel. A key hides the pointer and marks it hidden by
// typing; a pointer that moved, or a left button down, shows it again and
// becomes the last pointer cell. Without a mouse only key is filled in.
struct PointerPass {
  int key = 0;
  int column = 0;
  int row = 0;
  bool left = false;
  bool right = false;
  int wheel = 0;  // notches turned since the last reading, negative up
};
PointerPass PollKeyAndPointer(Lor19::Display d, bool waitForKey = true);
// Shows the action menu at the clicked cell and returns the key of the item
// clicked, or Keys::kNone when the pointer leaves the menu. With count
// entries in the list and bufferType the Type in the browser's entry buffer:
// only "Add Item" is enabled on an empty list, and "Edit Page" only for a Lor
// Page (Text file).
int PopUpMenu(Lor19::Display d, int column, int row, std::uint32_t count, std::uint16_t bufferType);

}  // namespace Browser
