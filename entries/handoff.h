// The files of a hand-off, written into the session directory (TEMP): the
// history file, the batch file with the command, and the run record that
// names that very batch file and the kind of its command, each written whole
// under a fresh name and renamed into place. And the private directory a
// compressed entry is expanded in when there is no TEMP.
#pragma once

#include <optional>
#include <string_view>

#include "core/app.h"
#include "db/dos_session.h"

namespace Entries {

// Writes the three files; false when one of them cannot be written, and then
// the ones written are taken back (a file that could not be replaced is left
// as it is: it is not this program's).
// The find box's last landing goes beside them (lor.fnd), so that the start
// resuming after the command shows that find again.
bool WriteHandOffFiles(Lor19::App& app, std::string_view command, Dos::CommandKind kind);
inline constexpr std::string_view kFindMemoryFileName = "lor.fnd";

// The find box's last landing as the hand-off left it, when there is one.
void ResumeFindMemory(Lor19::App& app);

// A private directory of the run's own for an expanded member (TMPDIR, else
// /tmp, each only when safe), removed with its contents when it goes;
// nothing when none can be made (the reasons are on standard error).
std::optional<Dos::PrivateDirectory> MakeExpansionDirectory(Lor19::App& app);

}  // namespace Entries
