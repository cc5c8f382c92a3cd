#include "entries/history.h"

#include "core/app.h"
#include "db/filesys2.h"

namespace Entries {

namespace {

// Why a history file that is there is not one to resume from.
std::string_view UnsafeReason(FileSys2::Unsafe why) {
  switch (why) {
    case FileSys2::Unsafe::kLink:
      return "it is a symbolic link";
    case FileSys2::Unsafe::kNotRegular:
      return "it is not a regular file";
    case FileSys2::Unsafe::kOtherOwner:
      return "it belongs to another user";
    default:
      return "other users may write it";
  }
}

}  // namespace

std::string HistoryFileName(const Lor19::ProgramState& st) {
  return st.temporaryDirectory.ToString() + "\\" + std::string(kHistoryFileName);
}

std::uint16_t HistoryArgumentCount(const Lor19::ProgramState& st) {
  // The live count of a search option is already one lower than the words of
  // the saved line, which still begins with the option and its string; the
  // resumed start replays that whole line, so its words are the count.
  if (st.argumentCount == 0) return 0;
  return static_cast<std::uint16_t>(PasFun::CountWords(st.savedArgumentLine.View()));
}

HistoryRecord HistoryOf(const Lor19::ProgramState& st) {
  HistoryRecord h;
  h.depth.Set(st.path.depth);
  for (int i = 0; i < Lor19::kLevels; ++i) h.levels[i] = st.path.levels[i];
  h.argumentLine = st.savedArgumentLine;
  h.argumentCount.Set(HistoryArgumentCount(st));
  h.changesAllowed.Set(st.changesAllowed ? 1 : 0);
  return h;
}

bool WriteHistoryFile(Lor19::App& app, std::string_view name, const HistoryRecord& h) {
  FileSys2::FileSystem& fs = app.fs;
  FileSys2::FileRec f;
  fs.OpenReplacement(f, name);
  if (f.result != FileSys2::fileOk) return false;
  bool ok = true;
  auto put = [&](const void* p, std::size_t n) {
    fs.WriteBlock(f, p, static_cast<std::uint16_t>(n));
    if (f.result != FileSys2::fileOk) ok = false;
  };
  put(&h.depth, sizeof h.depth);
  put(h.levels, sizeof h.levels);
  put(&h.argumentLine, sizeof h.argumentLine);
  put(&h.argumentCount, sizeof h.argumentCount);
  put(&h.changesAllowed, sizeof h.changesAllowed);
  if (!ok) {
    fs.CloseFile(f);  // the unfinished file goes
    return false;
  }
  fs.CommitReplacement(f);
  return f.result == FileSys2::fileOk;
}

bool ReadHistoryFile(Lor19::App& app, std::string_view name, HistoryRecord& h) {
  FileSys2::FileRec f;
  const FileSys2::Unsafe unsafe = app.fs.OpenPrivateForReading(f, name);
  if (unsafe != FileSys2::Unsafe::kNone) {
    const std::string path = app.host.MapPath(name).value_or(std::string(name));
    app.host.WriteError("not resuming from " + path + ": " + std::string(UnsafeReason(unsafe)));
    return false;
  }
  if (f.result != FileSys2::fileOk) return false;
  bool whole = true;
  auto read = [&](void* field, std::uint16_t size) {
    app.fs.ReadBlock(f, field, size);
    whole = whole && f.result == FileSys2::fileOk && f.lastCount == size;
  };
  read(&h.depth, sizeof h.depth);
  read(h.levels, sizeof h.levels);
  read(&h.argumentLine, sizeof h.argumentLine);
  read(&h.argumentCount, sizeof h.argumentCount);
  read(&h.changesAllowed, sizeof h.changesAllowed);
  app.fs.CloseFile(f);
  return whole && h.depth.Get() <= Lor19::kMaxDepth;
}

}  // namespace Entries
