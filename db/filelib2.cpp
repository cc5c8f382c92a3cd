#include "db/filelib2.h"

namespace FileLib2 {

namespace {

// Writes the line byte by byte and returns the first failure (fileOk when none).
FileSys2::FileResult WriteLine(FileSys2::FileSystem& fs, FileSys2::FileRec& f, std::string_view s) {
  // The text ends at its first NUL, as every text of the system does.
  std::size_t nul = s.find('\0');
  if (nul != std::string_view::npos) s = s.substr(0, nul);
  FileSys2::FileResult first = FileSys2::fileOk;
  auto put = [&](const char* c) {
    fs.WriteBlock(f, c, 1);
    if (first == FileSys2::fileOk) first = f.result;
  };
  for (const char& c : s) put(&c);
  static constexpr char kCrLf[2] = {13, 10};
  put(&kCrLf[0]);
  put(&kCrLf[1]);
  return first;
}

}  // namespace

bool FileExists(FileSys2::FileSystem& fs, std::string_view name) {
  return fs.Host().FindFirst(name);
}

void OpenForReading(FileSys2::FileSystem& fs, FileSys2::FileRec& f, std::string_view name) {
  fs.readOnlyOpen = true;
  fs.OpenFile(f, name, false);
}

void OpenForWriting(FileSys2::FileSystem& fs, FileSys2::FileRec& f, std::string_view name,
                    bool create) {
  fs.readOnlyOpen = false;
  fs.OpenFile(f, name, create);
}

void OpenForChange(FileSys2::FileSystem& fs, FileSys2::FileRec& f, std::string_view name,
                   bool create) {
  // Each round that finds the file gone or replaced follows another writer's
  // finished change, so the rounds are few; the last one is taken as it is.
  constexpr int kRounds = 8;
  for (int round = 1;; ++round) {
    OpenForWriting(fs, f, name, create);
    if (f.result != FileSys2::fileOk) return;
    fs.LockFile(f);
    if (f.result != FileSys2::fileOk) {
      const FileSys2::FileResult failed = f.result;
      fs.CloseFile(f);
      f.result = failed;
      return;
    }
    if (round == kRounds || fs.IsNamedBy(f, name)) return;
    fs.CloseFile(f);
  }
}

void WriteTextLine(FileSys2::FileSystem& fs, FileSys2::FileRec& f, std::string_view s) {
  WriteLine(fs, f, s);
}

FileSys2::FileResult WriteFreshTextFile(FileSys2::FileSystem& fs, std::string_view name,
                                        std::initializer_list<std::string_view> lines) {
  FileSys2::FileRec f;
  fs.OpenReplacement(f, name);
  if (f.result != FileSys2::fileOk) return f.result;
  FileSys2::FileResult first = FileSys2::fileOk;
  for (std::string_view line : lines) {
    FileSys2::FileResult r = WriteLine(fs, f, line);
    if (first == FileSys2::fileOk) first = r;
  }
  if (first != FileSys2::fileOk) {
    fs.CloseFile(f);  // the unfinished file goes; name keeps what it held
    return first;
  }
  fs.CommitReplacement(f);
  return f.result;
}

}  // namespace FileLib2
