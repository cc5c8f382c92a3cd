// Placeholder until the search dialog lands.
#include "entries/search_dialog.h"

namespace Entries {

void SearchDialog(Lor19::App&, int, Lor19::Text128&) { Dos::EndProgram(1); }

}  // namespace Entries
