// Placeholder until the entry form lands.
#include "entries/entry_form.h"

namespace Entries {

bool EntryForm(Lor19::App&, LorLib::Entry&) { return false; }

}  // namespace Entries
