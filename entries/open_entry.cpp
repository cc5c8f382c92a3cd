#include "entries/open_entry.h"

#include "db/dos.h"
#include "db/filelib2.h"
#include "db/filesys2.h"
#include "entries/handoff.h"
#include "entries/history.h"
#include "entries/program_words.h"
#include "entries/search.h"

namespace Entries {

using Lor19::Text128;

Text128 CheckedPath(std::string_view resolved) {
  Text128 rest(resolved);
  if (PasFun::CountWords(rest.View()) > 1) {
    Text128 first;
    PasFun::TakeFirstWord(rest, first);
  }
  return rest;
}

namespace {

// The position of the first "%" + letter in either case, or npos.
std::size_t FindPlaceholder(std::string_view text, char letter) {
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] == '%' && PasFun::UpperChar(text[i + 1]) == letter) return i;
  }
  return std::string_view::npos;
}

}  // namespace

void SubstitutePlaceholders(Text128& command, std::string_view file, std::string_view description) {
  if (command.Length() < 2) return;
  // Both placeholders are found in the template as the user wrote it, before
  // anything is inserted: a "%i" inside the file is part of its name.
  const std::size_t fileAt = FindPlaceholder(command.View(), 'F');
  std::size_t descriptionAt = FindPlaceholder(command.View(), 'I');
  const bool hasFile = fileAt != std::string_view::npos;
  if (hasFile) {
    command.Delete(fileAt, 2);
    command.Insert(file, fileAt);
    if (descriptionAt != std::string_view::npos && descriptionAt > fileAt) {
      descriptionAt = descriptionAt - 2 + file.size();
    }
  }
  // A "%i" that the file pushed past the capacity was cut off with it.
  if (descriptionAt != std::string_view::npos && descriptionAt + 2 <= command.Length()) {
    command.Delete(descriptionAt, 2);
    command.Insert(description, descriptionAt);
  }
  if (!hasFile) {
    command.Append(" ");
    command.Append(file);
  }
}

PasFun::Str<12> BareFileName(std::string_view path) {
  Dos::FileNameParts parts;
  Dos::SplitFileName(path, parts);
  PasFun::Str<12> bare(parts.name.View());
  bare.Append(parts.extension.View());
  return bare;
}

namespace {

// A File that names a host path from its root ("/srv/docs/Intro.txt") in
// the runner's DOS form, with backslashes: the runner maps a word with a
// backslash, so the program gets the file the file layer found (an older
// catalogue's upper-cased File through the case-blind lookup), and passes
// a word with only slashes as written (a description's "and/or").
std::string WithDosSeparators(std::string_view fileArgument) {
  std::string out(fileArgument);
  bool wordStart = true, rooted = false;
  for (char& c : out) {
    if (c == ' ') {
      wordStart = true;
      rooted = false;
      continue;
    }
    if (wordStart) rooted = c == '/';
    wordStart = false;
    if (rooted && c == '/') c = '\\';
  }
  return out;
}

}  // namespace

std::string RunEntryCommand(Lor19::App& app, std::string_view fileArgument,
                            std::string_view description, std::string_view commandTemplate,
                            Expansion expansion, Dos::CommandKind kind) {
  const Lor19::ProgramState& st = app.st;
  // A Program entry's words are its own (ProgramCommand); any other
  // argument is the entry's file, or its member and archive.
  std::string filePaths;
  if (kind != Dos::CommandKind::kProgram || expansion != Expansion::kNone) {
    filePaths = WithDosSeparators(fileArgument);
    fileArgument = filePaths;
  }
  Text128 command;
  if (expansion == Expansion::kNone) {
    command.Assign(commandTemplate);
    SubstitutePlaceholders(command, fileArgument, description);
    return HandOffCommand(app, command.View(), kind);
  }

  // Two words are the member and the archive; otherwise the archive alone,
  // whose member has the archive's own file name.
  Text128 archive(fileArgument);
  PasFun::Str<64> member;
  if (PasFun::CountWords(archive.View()) == 2) {
    PasFun::TakeFirstWord(archive, member);
  } else {
    member.Assign(BareFileName(fileArgument).View());
  }
  command.Assign(archive.View());
  command.Append(" ");
  command.Append(member.View());
  command.Append(" ");

  // Without TEMP the member goes into a directory of this run's own, which
  // goes when the command has ended.
  std::optional<Dos::PrivateDirectory> own =
      st.tempSet ? std::optional<Dos::PrivateDirectory>() : MakeExpansionDirectory(app);
  if (!st.tempSet && !own) {
    return "Cannot make a private directory to expand " + member.ToString() + " in";
  }
  Text128 expanded(st.tempSet ? st.temporaryDirectory.ToString() : own->Path());
  expanded.Append("\\");
  expanded.Append(member.View());

  Text128 tail(commandTemplate);
  SubstitutePlaceholders(tail, expanded.View(), description);
  command.Append(tail.View());
  command.Insert(expansion == Expansion::kForEditing ? "lorexp.bat -c " : "lorexp.bat -e ", 0);
  return HandOffCommand(app, command.View(), kind);
}

std::string HandOffCommand(Lor19::App& app, std::string_view command, Dos::CommandKind kind) {
  Lor19::ProgramState& st = app.st;
  if (st.tempSet) {
    if (WriteHandOffFiles(app, command, kind)) Dos::EndProgram(255);
    // Ending with 255 now would make the caller run a missing or stale batch
    // file, or start again from the beginning without a history file and open
    // the same entry for ever. Run the command here instead, as without TEMP.
    app.host.WriteError("cannot write the hand-off files in " + st.temporaryDirectory.ToString() +
                        ", running the command here");
  }
  // A command that cannot start, or ends with a failure, would otherwise pass
  // unnoticed: its message is gone when the screen is rebuilt over it.
  const Dos::RunResult run = app.host.RunCommandLine(command);
  // A program's output stays on the terminal until the user has read it.
  if (run.started && kind == Dos::CommandKind::kProgram) Dos::WaitForReturn();
  CountAsFound(st);
  return run.Outcome();
}

EntryCommand CommandFor(Lor19::App& app, const LorLib::Entry& entry, std::string_view database,
                        LorLib::Opener by, LorLib::Purpose purpose) {
  using LorLib::CommandTemplate;
  const Lor19::ProgramState& st = app.st;
  const LorLib::EntryTypeRow& row = LorLib::TypeRow(entry.Type());
  const CommandTemplate templ = row.TemplateFor(purpose);
  EntryCommand c;
  c.handling = row.HandlingBy(by, purpose);
  if (templ == CommandTemplate::kProgram && !row.compressed) {
    // A program's words: its first may be a command the runner looks up, so
    // there is no file to check; one that cannot run says so when run.
    c.file = ProgramCommand(app.fs, entry.file.View(), database);
  } else if (by == LorLib::Opener::kBrowser) {
    c.file = PasFun::Str<64>(LorLib::EntryFilePath(entry.file.View(), database)).ToString();
  } else {
    c.file = Text128(LorLib::EntryFilePath(entry.file.View(), database)).ToString();
  }
  switch (templ) {
    case CommandTemplate::kNone:
      break;
    case CommandTemplate::kViewer:
      c.commandTemplate = st.viewerTemplate.View();
      break;
    case CommandTemplate::kEditor:
      c.commandTemplate = st.editorTemplate.View();
      break;
    case CommandTemplate::kHelp:
      c.commandTemplate = by == LorLib::Opener::kBrowser ? kBrowserHelpTemplate : kHelpTemplate;
      break;
    case CommandTemplate::kProgram:
      c.commandTemplate = kProgramTemplate;
      c.kind = Dos::CommandKind::kProgram;
      break;
  }
  if (templ != CommandTemplate::kProgram) c.description = entry.description.ToString();
  if (row.compressed) {
    c.expansion =
        purpose == LorLib::Purpose::kEdit ? Expansion::kForEditing : Expansion::kForViewing;
  }
  return c;
}

bool OpenFoundEntry(Lor19::App& app, const LorLib::Entry& entry, bool forEditing) {
  using LorLib::Handling;
  Lor19::TopicLevel& level = app.st.path.Current();
  const EntryCommand c =
      CommandFor(app, entry, level.databaseFileName.View(), LorLib::Opener::kSearch,
                 forEditing ? LorLib::Purpose::kEdit : LorLib::Purpose::kView);
  if (c.handling != Handling::kOpenUnchecked &&
      !FileLib2::FileExists(app.fs, CheckedPath(c.file).View())) {
    app.host.WriteLine(ShownHostPath(app.host, CheckedPath(c.file).View()) + " not found");
    return false;
  }
  if (c.handling != Handling::kOpenChecked && c.handling != Handling::kOpenUnchecked) return false;

  // The saved topic path points after the entry, so a resumed search goes on
  // with the next one.
  level.current.Set(level.current.Get() + 1);
  // A search writes into the shell's terminal, and no screen is rebuilt over
  // a program's output there: it runs as a viewer does, with no pause after.
  const std::string outcome =
      RunEntryCommand(app, c.file, c.description, c.commandTemplate, c.expansion);
  if (!outcome.empty()) app.host.WriteError(outcome);
  CountAsFound(app.st);
  return true;
}

}  // namespace Entries
