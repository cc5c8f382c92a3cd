// Opening an entry: resolving its File value against the database that holds
// it, choosing and filling in the command template, the compressed-entry
// command line, and handing the command over: run now, or written to the
// hand-off batch file together with the history file, ending the program
// with exit code 255 so that its caller runs the command and starts it again.
#pragma once

#include <string>
#include <string_view>

#include "core/app.h"
#include "db/dos_session.h"
#include "db/entry_types.h"
#include "db/pasfun.h"

namespace Entries {

// The Windows Help template as the search spells it, and as the browser does:
// the runner looks a program up ignoring case, so both run the same one.
inline constexpr std::string_view kHelpTemplate = "Winhelp %f";
inline constexpr std::string_view kBrowserHelpTemplate = "WinHelp %f";
inline constexpr std::string_view kProgramTemplate = "%f";

// The part of a resolved file argument that names the file on disk: all of it,
// or what follows its first word when it holds more than one.
Lor19::Text128 CheckedPath(std::string_view resolved);

// Replaces the first "%f" of the command by the file and its first "%i" by
// the description, either placeholder found in either case; the template's
// own text keeps the case the user wrote ("-n" and "-N" are two options of a
// host program). Without "%f" a blank and the file are appended. A command
// shorter than two characters gets nothing added.
void SubstitutePlaceholders(Lor19::Text128& command, std::string_view file,
                            std::string_view description);

// The file name and extension of a path, without drive and directory (8.3 cut).
PasFun::Str<12> BareFileName(std::string_view path);

// How the file of a compressed entry is expanded before its command runs: not
// at all (a plain entry), for viewing or for editing.
enum class Expansion { kNone, kForViewing, kForEditing };

// Builds the command for one entry from the template, plain or through the
// expansion script, and hands it over. Gives HandOffCommand's outcome.
// Without TEMP a compressed entry's member is expanded in a private
// directory of its own, removed when the command ends.
std::string RunEntryCommand(Lor19::App& app, std::string_view fileArgument,
                            std::string_view description, std::string_view commandTemplate,
                            Expansion expansion, Dos::CommandKind kind = Dos::CommandKind::kViewer);

// One entry's command for one purpose, as the browser or the search opens it.
struct EntryCommand {
  LorLib::Handling handling = LorLib::Handling::kNothing;  // from the type's row
  // The File value resolved against the entry's database, cut at the opener's
  // buffer (64 characters in the browser, 128 in the search); a Program's
  // words made into its command line (RunEntryCommand cuts that at 128).
  std::string file;
  std::string_view commandTemplate;  // empty for a type that never runs
  std::string description;           // empty for a program
  Expansion expansion = Expansion::kNone;
  Dos::CommandKind kind = Dos::CommandKind::kViewer;
};

// What the opener does with the entry of the database for the purpose, and
// the command that opens it: the template of its type, the viewer and editor
// templates from the settings.
EntryCommand CommandFor(Lor19::App& app, const LorLib::Entry& entry, std::string_view database,
                        LorLib::Opener by, LorLib::Purpose purpose);

// Runs the command now (TEMP not set) and sets the found flag, or writes the
// history and batch files and the run record into TEMP and ends the program
// with exit code 255. After a run here: the line to tell the user when the
// command could not start or failed (Dos::RunResult::Outcome), else "". A
// program that ran keeps its output on the terminal until the user returns.
std::string HandOffCommand(Lor19::App& app, std::string_view command,
                           Dos::CommandKind kind = Dos::CommandKind::kViewer);

// The search's opening of one entry whose Name matched, for viewing or for
// editing: resolve, check ("<resolved> not found" on standard output when
// missing), advance the current record, run with the template of its type.
// Types no row holds are checked but never opened; true when the entry was opened
// (the current record has then been advanced past it). A program returns at
// once: its output stays in the shell's terminal, under no screen.
bool OpenFoundEntry(Lor19::App& app, const LorLib::Entry& entry, bool forEditing);

}  // namespace Entries
