#include "entries/handoff.h"

#include <string>
#include <vector>

#include "db/filelib2.h"
#include "db/filesys2.h"
#include "entries/history.h"

namespace Entries {

namespace {

// The batch file: "@echo off" and the command, and the identity of the file
// written, taken from its descriptor before it is renamed into place.
bool WriteBatchFile(Lor19::App& app, const std::string& name, std::string_view command,
                    FileSys2::FileIdentity& written) {
  FileSys2::FileSystem& fs = app.fs;
  FileSys2::FileRec f;
  fs.OpenReplacement(f, name);
  if (f.result != FileSys2::fileOk) return false;
  bool ok = true;
  for (std::string_view line : {std::string_view("@echo off"), command}) {
    FileLib2::WriteTextLine(fs, f, line);
    ok = ok && f.result == FileSys2::fileOk;
  }
  const std::optional<FileSys2::FileIdentity> id = fs.Identity(f);
  if (!ok || !id) {
    fs.CloseFile(f);
    return false;
  }
  written = *id;
  fs.CommitReplacement(f);
  return f.result == FileSys2::fileOk;
}

}  // namespace

bool WriteHandOffFiles(Lor19::App& app, std::string_view command, Dos::CommandKind kind) {
  Lor19::ProgramState& st = app.st;
  const std::string temp = st.temporaryDirectory.ToString();
  const std::string history = HistoryFileName(st);
  const std::string batch = temp + "\\" + Dos::kBatchFileName;
  const std::string run = temp + "\\" + Dos::kRunFileName;
  if (!WriteHistoryFile(app, history, HistoryOf(st))) return false;
  FileSys2::FileIdentity written;
  if (WriteBatchFile(app, batch, command, written)) {
    // The word the find box found the page by goes to the command through
    // the run record; the batch file keeps its two lines.
    const std::vector<std::string> lines = Dos::RunRecordLines(
        {Dos::Identity{written.device, written.inode}, kind, app.host.Env("LOR_FIND")});
    const FileSys2::FileResult wrote =
        lines.size() == 3
            ? FileLib2::WriteFreshTextFile(app.fs, run, {lines[0], lines[1], lines[2]})
            : FileLib2::WriteFreshTextFile(app.fs, run, {lines[0], lines[1]});
    if (wrote == FileSys2::fileOk) return true;
    app.fs.DeleteFile(batch);
  }
  app.fs.DeleteFile(history);
  return false;
}

std::optional<Dos::PrivateDirectory> MakeExpansionDirectory(Lor19::App& app) {
  std::vector<Dos::BaseChoice> choices;
  const std::optional<std::string> tmpdir = app.host.Env("TMPDIR");
  if (tmpdir && !tmpdir->empty() && *tmpdir != "/tmp") choices.push_back({*tmpdir, "TMPDIR"});
  choices.push_back({"/tmp", ""});
  // The member's path is the directory, "\" and a name of at most 12
  // characters, in a command line of 128.
  constexpr std::size_t kLimit = Lor19::Text128::capacity - 1 - 12;
  return Dos::PrivateDirectory::Make(choices, kLimit,
                                     [&](const std::string& line) { app.host.WriteError(line); });
}

}  // namespace Entries
