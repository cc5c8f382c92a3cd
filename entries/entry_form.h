// The entry form: the modal dialog in which the four fields of one entry are
// filled in or changed.
#pragma once

#include "core/screen_state.h"
#include "db/lorlib.h"

namespace Entries {

// true when the user accepted with Enter and at least one field changed.
// The entry holds the user's edits afterwards whatever the result.
bool EntryForm(Lor19::Display d, LorLib::Entry& entry);

}  // namespace Entries
