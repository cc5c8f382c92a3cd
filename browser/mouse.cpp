// Placeholder until the mouse routines land.
#include "browser/mouse.h"

namespace Browser {

void ShowPointer(Lor19::App&) {}
void HidePointer(Lor19::App&) {}
void WaitForButtonRelease(Lor19::App&) {}
void PopUpMenu(Lor19::App&, int, int, int&) {}

}  // namespace Browser
