#include "db/filesys2.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdint>
#include <ctime>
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

// ENOENT from an open: a missing file, or a missing directory on the way. The
// parent is checked only then.
FileResult NotFound(const std::string& path, std::uint64_t& systemCalls) {
  std::size_t slash = path.find_last_of('/');
  std::string parent = slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
  struct stat st {};
  ++systemCalls;
  if (::stat(parent.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return fileNoPath;
  return fileNotFound;
}

FileResult OpenError(int error, const std::string& path, std::uint64_t& systemCalls) {
  return error == ENOENT ? NotFound(path, systemCalls) : MapError(error);
}

// The directory part of a host path ("." for a bare name).
std::string DirectoryOf(const std::string& path) {
  std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return path.substr(0, slash == 0 ? 1 : slash);
}

// One link that a write may follow: this user's (or root's), in a directory
// that no one else may write, so no one else can have put it there or can
// change it (a user's own dotfile link). A link another user made, or one in
// a shared directory (a group-writable catalogue), is not followed.
bool TrustedLink(const std::string& path, const struct stat& link, std::uint64_t& systemCalls) {
  struct stat dir {};
  ++systemCalls;
  if (::stat(DirectoryOf(path).c_str(), &dir) != 0) return false;
  const auto trusted = [](uid_t owner) { return owner == ::geteuid() || owner == 0; };
  return trusted(link.st_uid) && trusted(dir.st_uid) && (dir.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// As many links as the host follows in one path.
constexpr int kMaxLinks = 40;

// A name that neither opens nor can be created (a link that leads nowhere,
// or a file that comes and goes under another program) is given up after
// this many rounds.
constexpr int kOpenRounds = 4;

}  // namespace

std::optional<std::string> TrustedLinkTarget(const std::string& path, std::uint64_t& systemCalls) {
  std::string at = path;
  for (int hop = 0; hop <= kMaxLinks; ++hop) {
    struct stat link {};
    ++systemCalls;
    if (::lstat(at.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) return at;
    if (hop == kMaxLinks || !TrustedLink(at, link, systemCalls)) return std::nullopt;
    std::string target(static_cast<std::size_t>(link.st_size > 0 ? link.st_size : 255) + 1, '\0');
    ++systemCalls;
    const ssize_t n = ::readlink(at.c_str(), target.data(), target.size());
    if (n <= 0 || static_cast<std::size_t>(n) >= target.size()) return std::nullopt;
    target.resize(static_cast<std::size_t>(n));
    at = target.front() == '/' ? target : DirectoryOf(at) + "/" + target;
  }
  return std::nullopt;
}

FileDesc::~FileDesc() {
  if (dirHandle >= 0) ::close(dirHandle);
}

// A replacement given up: its fresh file goes, by the name it was made under.
static void RemoveUnfinished(FileDesc& d) {
  if (d.dirHandle >= 0) {
    ::unlinkat(d.dirHandle, d.atName.c_str(), 0);
  } else {
    ::unlink(d.hostPath.c_str());
  }
}

FileRec::~FileRec() {
  if (!desc) return;
  if (desc->handle >= 0) ::close(desc->handle);
  if (!desc->replaces.empty()) RemoveUnfinished(*desc);
}

FileSystem::~FileSystem() {
  if (heldFd_ >= 0) ::close(heldFd_);
}

std::optional<FileIdentity> FileSystem::HoldDirectory(std::string_view dosDir) {
  if (heldFd_ >= 0) ::close(heldFd_);
  heldFd_ = -1;
  heldDos_.clear();
  heldHost_.clear();
  auto mapped = host_.MapPath(CutName(dosDir));
  if (!mapped) return std::nullopt;
  ++systemCalls;
  int fd = ::open(mapped->c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  ++systemCalls;
  if (::fstat(fd, &st) != 0) {
    ::close(fd);
    return std::nullopt;
  }
  heldFd_ = fd;
  heldDos_ = std::string(CutName(dosDir));
  while (!heldDos_.empty() && Dos::IsSeparator(heldDos_.back())) heldDos_.pop_back();
  heldHost_ = *mapped;
  return FileIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

std::optional<std::string> FileSystem::HeldName(std::string_view name) const {
  if (heldFd_ < 0) return std::nullopt;
  name = CutName(name);
  if (name.size() <= heldDos_.size() + 1 || !name.starts_with(heldDos_) ||
      !Dos::IsSeparator(name[heldDos_.size()])) {
    return std::nullopt;
  }
  std::string_view rest = name.substr(heldDos_.size() + 1);
  if (rest.find_first_of("\\/") != std::string_view::npos || rest == "." || rest == "..") {
    return std::nullopt;
  }
  // As every DOS name: exact, else the one name there that matches ignoring
  // ASCII case, listed through the descriptor.
  struct stat st {};
  const std::string exact(rest);
  if (::fstatat(heldFd_, exact.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) return exact;
  int listFd = ::openat(heldFd_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* dir = listFd >= 0 ? ::fdopendir(listFd) : nullptr;
  if (!dir) {
    if (listFd >= 0) ::close(listFd);
    return exact;
  }
  std::optional<std::string> found;
  while (const dirent* e = ::readdir(dir)) {
    if (::strcasecmp(e->d_name, exact.c_str()) == 0 && (!found || *found > e->d_name)) {
      found = e->d_name;
    }
  }
  ::closedir(dir);
  return found ? *found : exact;
}

void FileSystem::Opened(FileRec& f, int fd, std::string hostPath, bool created, bool writable) {
  f.desc = std::make_unique<FileDesc>();
  f.desc->handle = fd;
  f.desc->mark = kValidMark;
  f.desc->hostPath = std::move(hostPath);
  f.desc->created = created;
  f.desc->writable = writable;
  f.result = fileOk;
  f.atEnd = created;
  f.created = created;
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

  // The create is exclusive: a file that another program made since the first
  // try is opened as it stands on the next round, never taken over, and a
  // link standing at the name is not followed to make a file elsewhere.
  for (int round = 0; round < kOpenRounds; ++round) {
    // Reading never waits in the open: a named pipe opens at once (and is
    // refused below) instead of waiting for a writer. Regular files ignore
    // the flag.
    int flags = (readOnlyOpen ? O_RDONLY | O_NONBLOCK : O_RDWR) | O_CLOEXEC;
    ++systemCalls;
    // Reading leaves the access time alone where the host lets it (the file's
    // owner, or root): a search opens every database of the tree, and the
    // access-time check on each of its reads costs almost a tenth of the walk.
    // A write follows a link only when every link on the way is trusted
    // (TrustedLinkTarget), and opens the file at the end of them.
    int fd = ::open(path.c_str(), readOnlyOpen ? flags | O_NOATIME : flags | O_NOFOLLOW);
    if (fd < 0 && readOnlyOpen && errno == EPERM) {
      ++systemCalls;
      fd = ::open(path.c_str(), flags);
    }
    if (fd < 0 && !readOnlyOpen && errno == ELOOP) {
      const std::optional<std::string> target = TrustedLinkTarget(path, systemCalls);
      if (!target) {
        f.result = fileAccessDenied;
        return;
      }
      ++systemCalls;
      fd = ::open(target->c_str(), flags | O_NOFOLLOW);
      if (fd < 0 && errno == ELOOP) {  // a link put at the end meanwhile
        f.result = fileAccessDenied;
        return;
      }
    }
    if (fd >= 0) {
      // A directory (or a pipe, a device) opens for reading on this host, and
      // a read-only file for writing when the caller is root; under DOS these
      // are access denied. Only a regular file is read: the others have no
      // entries, and a read from a pipe or a terminal would wait for input.
      struct stat st {};
      ++systemCalls;
      const bool statted = ::fstat(fd, &st) == 0;
      if (statted && (readOnlyOpen ? !S_ISREG(st.st_mode) : ReadOnlyAttribute(st))) {
        ++systemCalls;
        ::close(fd);
        f.result = fileAccessDenied;
        return;
      }
      Opened(f, fd, path, false, !readOnlyOpen);
      f.desc->statted = statted;
      f.desc->device = static_cast<std::uint64_t>(st.st_dev);
      f.desc->inode = static_cast<std::uint64_t>(st.st_ino);
      f.desc->sizeAtOpen = static_cast<std::uint64_t>(st.st_size);
      return;
    }
    f.result = OpenError(errno, path, systemCalls);
    if (f.result != fileNotFound || !create) return;

    // No O_TRUNC: an existing file is never shortened.
    ++systemCalls;
    fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      Opened(f, fd, path, true, true);
      return;
    }
    if (errno != EEXIST) {
      f.result = OpenError(errno, path, systemCalls);
      return;
    }
  }
  f.result = fileAccessDenied;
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
  f.desc->written = true;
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

void FileSystem::Flush(FileDesc& d, FileResult& result) {
  if (d.written) {
    ++flushes;
    int r;
    do {
      ++systemCalls;
      r = ::fdatasync(d.handle);
    } while (r < 0 && errno == EINTR);
    // EINVAL: a file that cannot be flushed, such as a FIFO; nothing to keep.
    if (r != 0 && errno != EINVAL) result = MapError(errno);
  }
  if (d.created) FlushDirectoryOf(d.hostPath);
}

// The directory entry of a created or deleted file is on the medium only once
// its directory is flushed. A directory that cannot be flushed leaves the file
// itself as it is: nothing is reported.
void FileSystem::FlushDirectoryOf(const std::string& hostPath) {
  ++systemCalls;
  int dir = ::open(DirectoryOf(hostPath).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return;
  ++flushes;
  systemCalls += 2;
  ::fsync(dir);
  ::close(dir);
}

void FileSystem::CloseFile(FileRec& f) {
  if (!f.IsOpen()) {
    f.result = fileNotOpen;
    return;
  }
  std::unique_ptr<FileDesc> d = std::move(f.desc);
  d->mark = 0;
  const bool replacement = !d->replaces.empty();
  FileResult result = fileOk;
  if (!replacement) Flush(*d, result);
  ++systemCalls;
  // The handle is gone even when close reports an error (EINTR included).
  if (::close(d->handle) != 0 && result == fileOk) result = MapError(errno);
  d->handle = -1;
  if (replacement) {  // given up before it was whole
    ++systemCalls;
    RemoveUnfinished(*d);
    d->replaces.clear();
  }
  f.result = result;
}

bool FileSystem::DeleteFile(std::string_view name) {
  if (auto held = HeldName(name)) {
    struct stat st {};
    ++systemCalls;
    if (::fstatat(heldFd_, held->c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && ReadOnlyAttribute(st)) {
      return false;
    }
    ++systemCalls;
    if (::unlinkat(heldFd_, held->c_str(), 0) != 0) return false;
    ++flushes;
    ++systemCalls;
    ::fsync(heldFd_);
    if (onFileChanged) onFileChanged();
    return true;
  }
  auto mapped = host_.MapPath(CutName(name));
  if (!mapped) return false;
  struct stat st {};
  ++systemCalls;
  if (::lstat(mapped->c_str(), &st) == 0 && ReadOnlyAttribute(st)) return false;
  ++systemCalls;
  if (::unlink(mapped->c_str()) != 0) return false;
  FlushDirectoryOf(*mapped);
  if (onFileChanged) onFileChanged();
  return true;
}

void FileSystem::LockFile(FileRec& f) {
  if (!f.IsOpen()) {
    f.result = fileNotOpen;
    return;
  }
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;  // from byte 0 to the end, however long the file grows
  int r;
  do {
    ++systemCalls;
    r = ::fcntl(f.desc->handle, F_OFD_SETLKW, &lock);
  } while (r < 0 && errno == EINTR);
  if (r < 0 && errno == EINVAL) {  // a kernel without open-file-description locks
    do {
      ++systemCalls;
      r = ::fcntl(f.desc->handle, F_SETLKW, &lock);
    } while (r < 0 && errno == EINTR);
  }
  // A file system that keeps no locks (an NFS mount without its lock service)
  // leaves the writer as it was before locks: alone only by convention.
  f.result = r == 0 || errno == ENOLCK || errno == EOPNOTSUPP ? fileOk : MapError(errno);
}

bool FileSystem::IsNamedBy(FileRec& f, std::string_view name) {
  if (!f.IsOpen()) return false;
  struct stat open {
  }, named{};
  ++systemCalls;
  if (::fstat(f.desc->handle, &open) != 0 || open.st_nlink == 0) return false;
  auto mapped = host_.MapPath(CutName(name));
  if (!mapped) return false;
  ++systemCalls;
  if (::stat(mapped->c_str(), &named) != 0) return false;
  return open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

std::optional<FileIdentity> FileSystem::Identity(std::string_view name) {
  auto mapped = host_.MapPath(CutName(name));
  if (!mapped) return std::nullopt;
  struct stat st {};
  ++systemCalls;
  if (::stat(mapped->c_str(), &st) != 0) return std::nullopt;
  return FileIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

std::optional<FileIdentity> FileSystem::Identity(FileRec& f) {
  if (!f.IsOpen()) return std::nullopt;
  if (f.desc->statted) return FileIdentity{f.desc->device, f.desc->inode};
  struct stat st {};
  ++systemCalls;
  if (::fstat(f.desc->handle, &st) != 0) return std::nullopt;
  return FileIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

void FileSystem::OpenReplacement(FileRec& f, std::string_view name) {
  if (f.desc) CloseFile(f);
  if (auto held = HeldName(name)) {
    OpenHeldReplacement(f, *held);
    return;
  }
  auto mapped = host_.MapPath(CutName(name));
  if (!mapped) {
    f.result = fileNotFound;
    return;
  }
  // A hidden name beside the file, unique by mkostemp, which creates it
  // exclusively with mode 0600.
  std::size_t slash = mapped->find_last_of('/');
  std::size_t baseStart = slash == std::string::npos ? 0 : slash + 1;
  std::string temporary =
      mapped->substr(0, baseStart) + "." + mapped->substr(baseStart) + ".XXXXXX";
  ++systemCalls;
  int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) {
    int error = errno;
    f.result = error == ENOENT || error == ENOTDIR ? fileNoPath : MapError(error);
    return;
  }
  Opened(f, fd, temporary, true, true);
  f.desc->replaces = *mapped;
}

// The replacement in the held directory: a fresh name made there
// exclusively (mode 0600, never through a link), renamed within it.
void FileSystem::OpenHeldReplacement(FileRec& f, const std::string& name) {
  static constexpr char kLetters[] =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::uint64_t seed = (static_cast<std::uint64_t>(::getpid()) << 32) ^
                         static_cast<std::uint64_t>(::time(nullptr)) ^
                         (++heldNames_ * 0x9E3779B97F4A7C15ull) ^
                         reinterpret_cast<std::uintptr_t>(&f);
    std::string fresh = "." + name + ".";
    for (int i = 0; i < 6; ++i) {
      fresh += kLetters[seed % (sizeof kLetters - 1)];
      seed /= sizeof kLetters - 1;
    }
    ++systemCalls;
    int fd =
        ::openat(heldFd_, fresh.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) {
      f.result = MapError(errno);
      return;
    }
    int dirHandle = ::fcntl(heldFd_, F_DUPFD_CLOEXEC, 0);
    if (dirHandle < 0) {
      ::unlinkat(heldFd_, fresh.c_str(), 0);
      ::close(fd);
      f.result = fileLimit;
      return;
    }
    Opened(f, fd, heldHost_ + "/" + fresh, true, true);
    f.desc->replaces = heldHost_ + "/" + name;
    f.desc->dirHandle = dirHandle;
    f.desc->atName = fresh;
    f.desc->atReplaces = name;
    return;
  }
  f.result = fileAccessDenied;
}

void FileSystem::CommitReplacement(FileRec& f) {
  if (!f.IsOpen() || f.desc->replaces.empty()) {
    f.result = fileNotOpen;
    return;
  }
  std::unique_ptr<FileDesc> d = std::move(f.desc);
  d->mark = 0;
  FileResult result = fileOk;
  ++systemCalls;
  if (::close(d->handle) != 0) result = MapError(errno);
  d->handle = -1;
  if (result == fileOk) {
    ++systemCalls;
    const int renamed = d->dirHandle >= 0 ? ::renameat(d->dirHandle, d->atName.c_str(),
                                                       d->dirHandle, d->atReplaces.c_str())
                                          : ::rename(d->hostPath.c_str(), d->replaces.c_str());
    if (renamed != 0) result = MapError(errno);
  }
  if (result != fileOk) {
    ++systemCalls;
    RemoveUnfinished(*d);
  }
  d->replaces.clear();
  f.result = result;
  if (result == fileOk && onFileChanged) onFileChanged();
}

Unsafe FileSystem::OpenPrivateForReading(FileRec& f, std::string_view name) {
  if (f.desc) CloseFile(f);
  auto mapped = host_.MapPath(CutName(name));
  if (!mapped) {
    f.result = fileNotFound;
    return Unsafe::kNone;
  }
  const std::string& path = *mapped;
  const std::optional<std::string> held = HeldName(name);
  ++systemCalls;
  int fd = held ? ::openat(heldFd_, held->c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC)
                : ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    int error = errno;
    if (held && error == ENOENT) {
      f.result = fileNotFound;
      return Unsafe::kNone;
    }
    if (error == ELOOP || error == ENXIO) {  // a link (O_NOFOLLOW); a socket
      f.result = fileAccessDenied;
      return error == ELOOP ? Unsafe::kLink : Unsafe::kNotRegular;
    }
    f.result = OpenError(error, path, systemCalls);
    return Unsafe::kNone;
  }
  struct stat st {};
  ++systemCalls;
  Unsafe why = Unsafe::kNotRegular;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    why = st.st_uid != ::geteuid()                  ? Unsafe::kOtherOwner
          : (st.st_mode & (S_IWGRP | S_IWOTH)) != 0 ? Unsafe::kWritableByOthers
                                                    : Unsafe::kNone;
  }
  if (why != Unsafe::kNone) {
    ++systemCalls;
    ::close(fd);
    f.result = fileAccessDenied;
    return why;
  }
  Opened(f, fd, path, false, false);
  return Unsafe::kNone;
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

std::uint64_t FileSystem::SizeAtOpen(FileRec& f) {
  if (!f.IsOpen() || !f.desc->statted) return FileSize(f);
  f.result = fileOk;
  return f.desc->sizeAtOpen;
}

}  // namespace FileSys2
