#include "entries/open_entry.h"

#include "db/dos.h"
#include "db/filelib2.h"
#include "db/filesys2.h"
#include "entries/history.h"

namespace Entries {

namespace {

using Lor19::Text128;

// The hand-off batch file, written afresh: "@echo off" and the command.
// The batch file of a hand-off: the command on its second line; a third line
// sets LOR_FIND, the word the find box found the page by, for the command.
bool WriteBatchFile(Lor19::App& app, std::string_view name, std::string_view command) {
  if (const std::optional<std::string> find = app.host.Env("LOR_FIND")) {
    const std::string set = "SET LOR_FIND=" + app.host.DosText(*find);
    return FileLib2::WriteFreshTextFile(app.fs, name, {"@echo off", command, set}) ==
           FileSys2::fileOk;
  }
  return FileLib2::WriteFreshTextFile(app.fs, name, {"@echo off", command}) == FileSys2::fileOk;
}

}  // namespace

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

std::string RunEntryCommand(Lor19::App& app, std::string_view fileArgument,
                            std::string_view description, std::string_view commandTemplate,
                            Expansion expansion) {
  const Lor19::ProgramState& st = app.st;
  Text128 command;
  if (expansion == Expansion::kNone) {
    command.Assign(commandTemplate);
    SubstitutePlaceholders(command, fileArgument, description);
    return HandOffCommand(app, command.View());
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

  Text128 expanded(st.tempSet ? st.temporaryDirectory.ToString() : app.host.TemporaryDirectory());
  expanded.Append("\\");
  expanded.Append(member.View());

  Text128 tail(commandTemplate);
  SubstitutePlaceholders(tail, expanded.View(), description);
  command.Append(tail.View());
  command.Insert(expansion == Expansion::kForEditing ? "lorexp.bat -c " : "lorexp.bat -e ", 0);
  return HandOffCommand(app, command.View());
}

std::string HandOffCommand(Lor19::App& app, std::string_view command) {
  Lor19::ProgramState& st = app.st;
  if (st.tempSet) {
    const std::string history = HistoryFileName(st);
    const std::string batch = st.temporaryDirectory.ToString() + "\\lor.bat";
    const bool historyWritten = WriteHistoryFile(app, history, HistoryOf(st));
    if (historyWritten && WriteBatchFile(app, batch, command)) Dos::EndProgram(255);
    // Ending with 255 now would make the caller run a missing or stale batch
    // file, or start again from the beginning without a history file and open
    // the same entry for ever. Take back the history file written (nothing
    // else: a file that could not be replaced is not this program's) and run
    // the command here instead, as without TEMP.
    if (historyWritten) app.fs.DeleteFile(history);
    app.host.WriteError("cannot write the hand-off files in " + st.temporaryDirectory.ToString() +
                        ", running the command here");
  }
  // A command that cannot start, or ends with a failure, would otherwise pass
  // unnoticed: its message is gone when the screen is rebuilt over it.
  const std::string outcome = app.host.RunCommandLine(command).Outcome();
  st.found = true;
  return outcome;
}

bool OpenFoundEntry(Lor19::App& app, const LorLib::Entry& entry, bool forEditing) {
  Lor19::ProgramState& st = app.st;
  Lor19::TopicLevel& level = st.path.Current();
  Text128 resolved;
  resolved.Assign(LorLib::EntryFilePath(entry.file.View(), level.databaseFileName.View()));
  if (!FileLib2::FileExists(app.fs, CheckedPath(resolved.View()).View())) {
    app.host.WriteLine(resolved.ToString() + " not found");
    return false;
  }
  std::uint16_t type = entry.Type();
  if (type > LorLib::kCompressedProgram || type == LorLib::kTopic) return false;

  std::string_view commandTemplate;
  std::string_view description = entry.description.View();
  switch (type) {
    case LorLib::kLorPage:
    case LorLib::kCompressedLorPage:
      commandTemplate = forEditing ? st.editorTemplate.View() : st.viewerTemplate.View();
      break;
    case LorLib::kWindowsHelp:
    case LorLib::kCompressedWindowsHelp:
      commandTemplate = kHelpTemplate;
      break;
    default:  // programs
      commandTemplate = kProgramTemplate;
      description = {};
      break;
  }
  bool compressed = type >= LorLib::kCompressedLorPage;
  // The saved topic path points after the entry, so a resumed search goes on
  // with the next one.
  level.current.Set(level.current.Get() + 1);
  const Expansion expansion = !compressed  ? Expansion::kNone
                              : forEditing ? Expansion::kForEditing
                                           : Expansion::kForViewing;
  const std::string outcome =
      RunEntryCommand(app, resolved.View(), description, commandTemplate, expansion);
  if (!outcome.empty()) app.host.WriteError(outcome);
  st.found = true;
  return true;
}

}  // namespace Entries
