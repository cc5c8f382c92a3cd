#include "db/filesys2.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <string>

namespace FileSys2 {

namespace {

// Names are handed to the platform NUL-terminated and at most 256 characters long.
constexpr std::size_t kMaxName = 256;

std::string_view CutName(std::string_view name) {
  std::size_t nul = name.find('\0');
  if (nul != std::string_view::npos) name = name.substr(0, nul);
  return name.substr(0, kMaxName);
}

// The platform's error as a FileResult. ENOENT is decided by the caller, which
// knows whether a directory on the way is missing.
FileResult MapError(int error) {
  switch (error) {
    case ENOENT:
      return fileNotFound;
    case ENOTDIR:
      return fileNoPath;
    case EMFILE:
    case ENFILE:
      return fileLimit;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
      return fileAccessDenied;
    case EBADF:
      return fileNotOpen;
    default:
      return fileFailed;
  }
}

// The DOS read-only attribute, as the host shows it: a regular file that no
// one may write. DOS refuses to open such a file for writing or to delete it
// whatever the caller's rights, so root, whom the host would let through, is
// refused too.
bool ReadOnlyAttribute(const struct stat& st) {
  return S_ISREG(st.st_mode) && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

}  // namespace

FileRec::~FileRec() {
  if (desc && desc->handle >= 0) ::close(desc->handle);
}

void FileSystem::OpenFile(FileRec& f, std::string_view name, bool create) {
  // A caller is meant to close the file first; a handle left open is not leaked.
  if (f.desc) CloseFile(f);

  auto mapped = host_.MapPath(CutName(name));
  if (!mapped) {  // another drive: nothing there on this host
    f.result = fileNotFound;
    return;
  }
  const std::string& path = *mapped;

  // The parent is checked only when the platform says "not found", to tell a
  // missing file from a missing directory on the way.
  auto notFound = [&]() {
    std::size_t slash = path.find_last_of('/');
    std::string parent = slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
    struct stat st {};
    ++systemCalls;
    if (::stat(parent.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return fileNoPath;
    return fileNotFound;
  };

  int flags = (readOnlyOpen ? O_RDONLY : O_RDWR) | O_CLOEXEC;
  ++systemCalls;
  int fd = ::open(path.c_str(), flags);
  if (fd >= 0) {
    // A directory opens for reading on this host, and a read-only file for
    // writing when the caller is root; under DOS both are access denied.
    struct stat st {};
    ++systemCalls;
    if (::fstat(fd, &st) == 0 && (readOnlyOpen ? S_ISDIR(st.st_mode) : ReadOnlyAttribute(st))) {
      ++systemCalls;
      ::close(fd);
      f.result = fileAccessDenied;
      return;
    }
  }
  if (fd >= 0) {
    f.desc = std::make_unique<FileDesc>(FileDesc{fd, kValidMark, 0});
    f.result = fileOk;
    f.atEnd = false;
    f.created = false;
    return;
  }

  int error = errno;
  f.result = error == ENOENT ? notFound() : MapError(error);
  if (f.result != fileNotFound || !create) return;

  // No O_TRUNC: an existing file (one made since the first try) is never shortened.
  ++systemCalls;
  fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) {
    error = errno;
    f.result = error == ENOENT ? notFound() : MapError(error);
    return;
  }
  f.desc = std::make_unique<FileDesc>(FileDesc{fd, kValidMark, 0});
  f.result = fileOk;
  f.atEnd = true;
  f.created = true;
}

void FileSystem::ReadBlock(FileRec& f, void* address, std::uint16_t n) {
  if (!f.IsOpen()) {
    f.result = fileNotOpen;
    return;
  }
  ssize_t got;
  do {
    ++systemCalls;
    got = ::pread(f.desc->handle, address, n, static_cast<off_t>(f.desc->position));
  } while (got < 0 && errno == EINTR);
  if (got < 0) {
    f.result = MapError(errno);
    return;
  }
  f.desc->position += static_cast<std::uint64_t>(got);
  f.lastCount = static_cast<std::uint16_t>(got);
  f.atEnd = got < n;
  f.result = fileOk;
}

void FileSystem::WriteBlock(FileRec& f, const void* address, std::uint16_t n) {
  if (!f.IsOpen()) {
    f.result = fileNotOpen;
    return;
  }
  ssize_t put;
  do {
    ++systemCalls;
    put = ::pwrite(f.desc->handle, address, n, static_cast<off_t>(f.desc->position));
  } while (put < 0 && errno == EINTR);
  if (put < 0) {
    int error = errno;
    // A full medium: DOS reports it as a short count, not as an error.
    if (error == ENOSPC || error == EDQUOT) {
      f.lastCount = 0;
      f.result = fileShortWrite;
    } else {
      f.result = MapError(error);
    }
  } else {
    f.desc->position += static_cast<std::uint64_t>(put);
    f.lastCount = static_cast<std::uint16_t>(put);
    f.result = put < n ? fileShortWrite : fileOk;
  }
  if (onFileChanged) onFileChanged();
}

void FileSystem::SetFilePos(FileRec& f, std::uint32_t pos) {
  if (!f.IsOpen()) {
    f.result = fileNotOpen;
    return;
  }
  // The position lives in the descriptor; the next transfer uses it.
  f.desc->position = pos;
  f.atEnd = false;
  f.result = fileOk;
}

void FileSystem::CloseFile(FileRec& f) {
  if (!f.IsOpen()) {
    f.result = fileNotOpen;
    return;
  }
  int fd = f.desc->handle;
  f.desc->mark = 0;
  f.desc.reset();
  ++systemCalls;
  // The handle is gone even when close reports an error (EINTR included).
  f.result = ::close(fd) == 0 ? fileOk : MapError(errno);
}

bool FileSystem::DeleteFile(std::string_view name) {
  auto mapped = host_.MapPath(CutName(name));
  if (!mapped) return false;
  struct stat st {};
  ++systemCalls;
  if (::lstat(mapped->c_str(), &st) == 0 && ReadOnlyAttribute(st)) return false;
  ++systemCalls;
  if (::unlink(mapped->c_str()) != 0) return false;
  if (onFileChanged) onFileChanged();
  return true;
}

std::uint64_t FileSystem::FileSize(FileRec& f) {
  if (!f.IsOpen()) {
    f.result = fileNotOpen;
    return 0;
  }
  struct stat st {};
  ++systemCalls;
  if (::fstat(f.desc->handle, &st) != 0) {
    f.result = MapError(errno);
    return 0;
  }
  f.result = fileOk;
  return static_cast<std::uint64_t>(st.st_size);
}

}  // namespace FileSys2
