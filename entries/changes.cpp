// Placeholder until the changes land.
#include "entries/changes.h"

namespace Entries {

void AddToTopic(Lor19::App&, FileSys2::FileRec&, const LorLib::Entry&) {}
void AmendInTopic(Lor19::App&, FileSys2::FileRec&, const LorLib::Entry&, const LorLib::Entry&) {}
bool ConfirmDelete(Lor19::App&) { return false; }
void DeleteHighlighted(Lor19::App&, FileSys2::FileRec&) {}

}  // namespace Entries
