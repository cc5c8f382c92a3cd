// The user's own catalogue. When drive C: is the per-user default and its
// directory does not exist yet (or is empty), the first start makes it: a copy
// of the catalogue installed beside the executable (lor.ini and what its
// entries name inside that directory), so the user may change it, and, when
// asked, this machine's manual pages and package documents through lorcat.
// One line on standard error says where. A catalogue that cannot be made is
// reported, and drive C: goes back to the installed one.
#pragma once

#include "db/dos.h"

namespace LorLib {

enum class MachineTopics { kAdd, kLeave };

// Does nothing unless drive C: is the user's catalogue and it is not made yet.
void MakeUserCatalogue(Dos::Host& host, MachineTopics machineTopics);

}  // namespace LorLib
