// The user's own catalogue. When drive C: is the per-user default and its
// directory does not exist yet (or is empty), the first start makes it: a copy
// of the catalogue installed beside the executable (lor.ini and what its
// entries name inside that directory), so the user may change it, and, when
// asked, the topic entries that reach this machine's documents on drive M:
// (see db/dos_machine.h). One line on standard error says where. A catalogue
// that cannot be made is reported, and drive C: goes back to the installed one.
// A catalogue made by an older Lor, which copied the machine's manual pages
// and package documents into it, is moved over to the drive M: topics.
#pragma once

#include "db/dos.h"

namespace LorLib {

enum class MachineTopics { kAdd, kLeave };

// Does nothing unless drive C: is the user's catalogue and it is not made yet.
// On an existing one it moves an older copy of the machine topics over.
void MakeUserCatalogue(Dos::Host& host, MachineTopics machineTopics);

// The root database of the catalogue whose drive C: is host's gets the topic
// entries of the machine catalogue ("Manuals" M:\manuals.lor, "Info manuals"
// M:\info.lor, "Package docs" M:\pkgdocs.lor) where it has no entry of their
// Name; an entry that lorcat man or lorcat docs wrote (manuals\index.lor,
// pkgdocs\index.lor) is replaced, and that tree's directory removed when it
// holds only what lorcat wrote. true when the root database was changed.
bool LinkMachineTopics(const Dos::Host& host);

}  // namespace LorLib
