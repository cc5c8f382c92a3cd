// The full-screen prompt for a search string, shown when an option came
// without one.
#pragma once

#include "core/screen_state.h"
#include "core/state.h"

namespace Entries {

// Shows the dialog of the search mode and lets the user type the string.
// Returns only with a string that holds a word; otherwise shows "No Search
// String Given" and ends the program with exit code 1.
void SearchDialog(Lor19::Display d, int mode, Lor19::Text128& string);

}  // namespace Entries
