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

// The find box's last landing, for the start that resumes after the
// command: its text, the key it found below, the result opened, the place
// it landed on and the word the viewer is told, one a line.
std::string FindMemoryFileName(const Lor19::ProgramState& st) {
  return st.temporaryDirectory.ToString() + "\\" + std::string(kFindMemoryFileName);
}

void WriteFindMemory(Lor19::App& app) {
  const std::string name = FindMemoryFileName(app.st);
  const Lor19::FindMemory& m = app.find;
  auto oneLine = [](const std::string& s) { return s.find_first_of("\r\n") == std::string::npos; };
  if (!m.landed || !oneLine(m.text) || !oneLine(m.under) || !oneLine(m.word)) {
    if (FileLib2::FileExists(app.fs, name)) app.fs.DeleteFile(name);
    return;
  }
  const std::string result = std::to_string(m.result), depth = std::to_string(m.depth),
                    record = std::to_string(m.record);
  FileLib2::WriteFreshTextFile(app.fs, name, {m.text, m.under, result, depth, record, m.word});
}

}  // namespace

void ResumeFindMemory(Lor19::App& app) {
  const std::string name = FindMemoryFileName(app.st);
  if (!FileLib2::FileExists(app.fs, name)) return;
  FileSys2::FileRec f;
  if (app.fs.OpenPrivateForReading(f, name) != FileSys2::Unsafe::kNone ||
      f.result != FileSys2::fileOk) {
    return;
  }
  std::string text;
  char buffer[512];
  do {
    app.fs.ReadBlock(f, buffer, sizeof buffer);
    if (f.result != FileSys2::fileOk) break;
    text.append(buffer, f.lastCount);
  } while (f.lastCount == sizeof buffer && text.size() < 4096);
  app.fs.CloseFile(f);
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
  }
  if (lines.size() != 6) return;
  Lor19::FindMemory m;
  try {
    m.result = static_cast<std::uint32_t>(std::stoul(lines[2]));
    m.depth = std::stoi(lines[3]);
    m.record = static_cast<std::uint32_t>(std::stoul(lines[4]));
  } catch (...) {
    return;
  }
  m.landed = true;
  m.text = lines[0];
  m.under = lines[1];
  m.word = lines[5];
  app.find = std::move(m);
}

bool WriteHandOffFiles(Lor19::App& app, std::string_view command, Dos::CommandKind kind) {
  Lor19::ProgramState& st = app.st;
  const std::string temp = st.temporaryDirectory.ToString();
  const std::string history = HistoryFileName(st);
  const std::string batch = temp + "\\" + Dos::kBatchFileName;
  const std::string run = temp + "\\" + Dos::kRunFileName;
  if (!WriteHistoryFile(app, history, HistoryOf(st))) return false;
  WriteFindMemory(app);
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
