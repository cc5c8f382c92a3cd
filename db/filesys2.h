// FileSys2: binary, unbuffered access to files by byte position. A caller owns a
// FileRec per file and passes it to every operation; every result goes into
// the FileRec. Each ReadBlock and WriteBlock is one system call on exactly the
// bytes asked (a positioned read or write at the FileRec's position), so a
// record written is in the file when WriteBlock returns. Every name goes
// through the host path mapping first.
//
// Where DOS had one user and the host has many, the layer adds: a file created
// by OpenFile is created exclusively (never through a link, never over a file
// that appeared meanwhile); an open for writing follows a symbolic link only
// when the link is this user's (or root's) and sits in a directory no one
// else may write, so a link another member of a shared catalogue planted is
// refused (access denied) and never written through; a file written to is flushed to the medium
// when it is closed (and its directory when the file was created or deleted), so a change is on
// disk once its writer has closed it; an exclusive lock for a writer that changes a file in place
// (LockFile); files written whole under a fresh name and renamed over the old one
// (OpenReplacement); and a reading open that takes only a regular file of this user
// (OpenPrivateForReading).
#pragma once

#include <compare>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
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

// The host file that a write to path reaches when every symbolic link on
// the way (path itself, and each link a link leads to) is this user's or
// root's and sits in a directory that no one else may write: path itself
// when it is no link; nothing when a link on the way is not trusted so.
std::optional<std::string> TrustedLinkTarget(const std::string& path, std::uint64_t& systemCalls);

inline constexpr std::uint32_t kValidMark = 0x4C4F5246;  // "FROL"

struct FileDesc {
  FileDesc() = default;
  FileDesc(const FileDesc&) = delete;
  FileDesc& operator=(const FileDesc&) = delete;
  ~FileDesc();
  int handle = -1;
  std::uint32_t mark = 0;
  std::uint64_t position = 0;
  std::string hostPath;  // the host file open under handle
  bool created = false;  // made by this open: its directory is flushed at the close
  bool writable = false;
  bool written = false;  // a WriteBlock reached the file: it is flushed at the close
  std::string replaces;  // OpenReplacement: the host file it is renamed over
  // In the held directory: a descriptor of it, the file's own name there and
  // the name it replaces, for the operations relative to that directory.
  int dirHandle = -1;
  std::string atName;
  std::string atReplaces;
  // From the open's own fstat, when it made one: the file's identity (fixed
  // for as long as it is open) and its size then.
  bool statted = false;
  std::uint64_t device = 0, inode = 0, sizeAtOpen = 0;
};

// Why OpenPrivateForReading refused a file that is there.
enum class Unsafe : std::uint8_t {
  kNone,
  kLink,              // a symbolic link
  kNotRegular,        // a FIFO, a device, a directory, a socket
  kOtherOwner,        // a file of another user
  kWritableByOthers,  // a file its group or everyone may write
};

// Which host file a name or an open file stands for: the same device and
// inode is the same file, however it was named. Ordered, so that a walk may
// keep the files it met in a map.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  friend auto operator<=>(const FileIdentity&, const FileIdentity&) = default;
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
  ~FileRec();  // closes a file left open (a replacement not committed is removed)
  bool IsOpen() const { return desc && desc->mark == kValidMark; }
  bool IsWritable() const { return IsOpen() && desc->writable; }
};

// The file layer's module state and operations.
class FileSystem {
 public:
  explicit FileSystem(const Dos::Host& host) : host_(host) {}
  ~FileSystem();
  FileSystem(const FileSystem&) = delete;
  FileSystem& operator=(const FileSystem&) = delete;

  // Holds the directory dosDir names by a descriptor (the session directory
  // of a hand-off): from then on a file directly in it, named dosDir + "\" +
  // NAME, is created, read and removed relative to that descriptor, so the
  // directory renamed away and another put in its place changes nothing, and
  // no link is followed there. The directory's identity; nothing when it
  // cannot be opened (names then go by path as before).
  std::optional<FileIdentity> HoldDirectory(std::string_view dosDir);

  bool readOnlyOpen = false;

  void OpenFile(FileRec& f, std::string_view name, bool create);
  void ReadBlock(FileRec& f, void* address, std::uint16_t n);
  void WriteBlock(FileRec& f, const void* address, std::uint16_t n);
  void SetFilePos(FileRec& f, std::uint32_t pos);
  // Closes f. A file written to is flushed to the medium first (fdatasync),
  // and its directory when this open created it: a change is on disk once its
  // writer has closed the file, and one flush serves all its writes. A failed
  // flush is the result. A replacement not committed is removed.
  void CloseFile(FileRec& f);
  // Deletes the file and flushes its directory; true when the file is gone.
  bool DeleteFile(std::string_view name);

  // Waits for an exclusive lock on the whole of f, open for writing, held
  // until f is closed: one writer at a time, on local and network file systems
  // alike (an open-file-description record lock, else a process record lock).
  // A file system that keeps no locks at all lets the writer go on unlocked.
  void LockFile(FileRec& f);
  // true when name still names the file open in f (the same host file, not
  // deleted): a writer that waited for the lock checks that no one removed or
  // replaced the file meanwhile.
  bool IsNamedBy(FileRec& f, std::string_view name);
  // The host file name stands for, links followed; nothing when there is none.
  std::optional<FileIdentity> Identity(std::string_view name);
  // The host file f is open on (one fstat); nothing when f is not open.
  std::optional<FileIdentity> Identity(FileRec& f);

  // A new file that is to replace name once it is whole: created exclusively
  // under a fresh private name (mode 0600) in name's directory and open for
  // writing at position 0. CommitReplacement renames it over name, so a link,
  // a FIFO or another user's file standing at name is replaced, never written
  // through, and a reader never sees the file half written. The replacement
  // is not flushed: it serves a hand-off that lives no longer than the session.
  void OpenReplacement(FileRec& f, std::string_view name);
  void CommitReplacement(FileRec& f);

  // Opens name for reading like OpenFile, but only a regular file of this user
  // that no one else may write: never through a link, and without waiting on
  // a FIFO or a device. Anything else is refused with fileAccessDenied and the
  // reason; a missing file gives fileNotFound and Unsafe::kNone.
  Unsafe OpenPrivateForReading(FileRec& f, std::string_view name);
  // The length of the open file in bytes (one fstat); 0 with a result other
  // than fileOk when the platform cannot tell. The result goes into f.
  std::uint64_t FileSize(FileRec& f);
  // The length of the file when it was opened, without a system call where
  // the open looked at it (a file opened for reading); else FileSize.
  std::uint64_t SizeAtOpen(FileRec& f);

  const Dos::Host& Host() const { return host_; }

  // Counts every system call the layer makes (open, fstat, pread, pwrite,
  // close, unlink, stat, fcntl, fsync, rename); path mapping is the host's and
  // not counted.
  std::uint64_t systemCalls = 0;
  // Counts the flushes to the medium (of a file, or of a directory).
  std::uint64_t flushes = 0;

  // Called after every WriteBlock that reached the platform, every DeleteFile
  // that removed a file and every committed replacement: the points at which
  // a file on disk changes. A test stops the process there to see what a kill leaves behind.
  std::function<void()> onFileChanged;

 private:
  void Opened(FileRec& f, int fd, std::string hostPath, bool created, bool writable);
  void Flush(FileDesc& d, FileResult& result);
  void FlushDirectoryOf(const std::string& hostPath);

  void OpenHeldReplacement(FileRec& f, const std::string& name);
  // The file name in the held directory, when name is one there.
  std::optional<std::string> HeldName(std::string_view name) const;

  const Dos::Host& host_;
  int heldFd_ = -1;
  std::string heldDos_;
  std::string heldHost_;
  std::uint64_t heldNames_ = 0;  // fresh names made there, to vary the next
};

}  // namespace FileSys2
