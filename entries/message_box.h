// The message box: one line of text in a small framed window under "Press
// {Any Key} To Continue", until a key or a left click.
#pragma once

#include <string_view>

#include "core/screen_state.h"

namespace Entries {

void MessageBox(Lor19::Display d, std::string_view text);

}  // namespace Entries
