// FileSys2: binary, unbuffered access to files by byte position. A caller owns a
// FileRec per file and passes it to every operation; every result goes into
// the FileRec. Each ReadBlock and WriteBlock is one system call on exactly the
// bytes asked (a positioned read or write at the FileRec's position), so a
// record written is in the file when WriteBlock returns. Every name goes
// through the host path mapping first.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "db/dos.h"

namespace FileSys2 {

enum FileResult : std::uint8_t {
  fileOk = 0,
  fileFailed = 1,
  fileNoPath = 4,
  fileNotFound = 5,
  fileNotOpen = 6,
  fileLimit = 7,
  fileShortWrite = 8,
  fileAccessDenied = 11,
};

inline constexpr std::uint32_t kValidMark = 0x4C4F5246;  // "FROL"

struct FileDesc {
  int handle = -1;
  std::uint32_t mark = 0;
  std::uint64_t position = 0;
};

struct FileRec {
  FileResult result = fileOk;
  bool atEnd = false;
  bool created = false;
  std::uint16_t lastCount = 0;
  std::unique_ptr<FileDesc> desc;

  FileRec() = default;
  FileRec(const FileRec&) = delete;
  FileRec& operator=(const FileRec&) = delete;
  ~FileRec();  // closes a file left open
  bool IsOpen() const { return desc && desc->mark == kValidMark; }
};

// The file layer's module state and operations.
class FileSystem {
 public:
  explicit FileSystem(const Dos::Host& host) : host_(host) {}

  bool readOnlyOpen = false;

  void OpenFile(FileRec& f, std::string_view name, bool create);
  void ReadBlock(FileRec& f, void* address, std::uint16_t n);
  void WriteBlock(FileRec& f, const void* address, std::uint16_t n);
  void SetFilePos(FileRec& f, std::uint32_t pos);
  void CloseFile(FileRec& f);
  bool DeleteFile(std::string_view name);
  // The length of the open file in bytes (one fstat); 0 with a result other
  // than fileOk when the platform cannot tell. The result goes into f.
  std::uint64_t FileSize(FileRec& f);

  const Dos::Host& Host() const { return host_; }

  // Counts every system call the layer makes (open, fstat, pread, pwrite,
  // close, unlink, stat); path mapping is the host's and not counted.
  std::uint64_t systemCalls = 0;

  // Called after every WriteBlock that reached the platform and every
  // DeleteFile that removed a file: the points at which a file on disk
  // changes. A test stops the process there to see what a kill leaves behind.
  std::function<void()> onFileChanged;

 private:
  const Dos::Host& host_;
};

}  // namespace FileSys2
