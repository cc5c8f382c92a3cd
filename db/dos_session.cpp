#include "db/dos_session.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <iterator>

namespace Dos {

namespace {

Identity IdentityOfStat(const struct stat& st) {
  return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

// A path with its links resolved, or the reason it has none.
std::optional<std::string> Resolved(const std::string& path, std::string& reason) {
  char* real = ::realpath(path.c_str(), nullptr);
  if (!real) {
    reason = std::strerror(errno);
    return std::nullopt;
  }
  std::string out(real);
  std::free(real);
  return out;
}

// The directory part and the last component of a path.
std::pair<std::string, std::string> SplitLast(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return {".", path};
  return {path.substr(0, slash == 0 ? 1 : slash), path.substr(slash + 1)};
}

// Deep enough for anything a session holds; a deeper tree is left, rather
// than running out of descriptors.
constexpr int kMaxDepth = 32;

void RemoveContents(int dirFd, int depth) {
  // The names are read first and removed after, so the directory does not
  // change under its own listing; a few rounds take what appears meanwhile.
  for (int round = 0; round < 3; ++round) {
    int listFd = ::openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listFd < 0) return;
    DIR* dir = ::fdopendir(listFd);
    if (!dir) {
      ::close(listFd);
      return;
    }
    std::vector<std::string> names;
    while (const dirent* e = ::readdir(dir)) {
      if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) {
        names.emplace_back(e->d_name);
      }
    }
    ::closedir(dir);
    if (names.empty()) return;
    for (const std::string& name : names) {
      if (::unlinkat(dirFd, name.c_str(), 0) == 0 || errno == ENOENT) continue;
      if (depth >= kMaxDepth) continue;
      // A directory: entered only as itself, never through a link put in its place.
      int sub = ::openat(dirFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (sub < 0) continue;
      RemoveContents(sub, depth + 1);
      ::close(sub);
      ::unlinkat(dirFd, name.c_str(), AT_REMOVEDIR);
    }
  }
}

}  // namespace

std::string UnsafeBaseReason(const std::string& directory) {
  struct stat st {};
  if (::stat(directory.c_str(), &st) != 0) return std::strerror(errno);
  if (!S_ISDIR(st.st_mode)) return "it is not a directory";
  const bool othersWrite = (st.st_mode & (S_IWGRP | S_IWOTH)) != 0;
  if (st.st_uid == 0 && (st.st_mode & S_ISVTX) != 0) return {};
  if (st.st_uid != ::geteuid() && st.st_uid != 0) return "it belongs to another user";
  if (othersWrite) return "other users may write it";
  return {};
}

std::optional<PrivateDirectory> PrivateDirectory::Make(
    const std::vector<BaseChoice>& choices, std::size_t maxPath,
    const std::function<void(const std::string&)>& note) {
  for (std::size_t i = 0; i < choices.size(); ++i) {
    const BaseChoice& choice = choices[i];
    std::string reason;
    std::optional<std::string> base = Resolved(choice.directory, reason);
    if (base) reason = UnsafeBaseReason(*base);
    std::string pattern;
    if (reason.empty()) {
      pattern = (base->back() == '/' ? *base : *base + "/") + "lor-XXXXXX";
      if (pattern.size() > maxPath || pattern.find(' ') != std::string::npos) {
        reason = "its path is too long for lor19 or holds a blank";
      }
    }
    if (reason.empty()) {
      if (::mkdtemp(pattern.data())) {
        int fd = ::open(pattern.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        struct stat st {};
        // Held from here on: this user's own, private, the one mkdtemp made.
        if (fd >= 0 && ::fstat(fd, &st) == 0 && st.st_uid == ::geteuid() &&
            (st.st_mode & 077) == 0) {
          return PrivateDirectory(pattern, fd, IdentityOfStat(st));
        }
        reason = "the directory made there was replaced";
        if (fd >= 0) ::close(fd);
      } else {
        reason = std::strerror(errno);
      }
    }
    std::string line = "cannot make a private directory in " + choice.directory;
    if (!choice.label.empty()) line += " (" + choice.label + ")";
    line += ": " + reason;
    if (i + 1 < choices.size()) line += "; making it in " + choices[i + 1].directory;
    note(line);
  }
  return std::nullopt;
}

PrivateDirectory::PrivateDirectory(PrivateDirectory&& other) noexcept
    : path_(std::move(other.path_)), fd_(other.fd_), id_(other.id_) {
  other.fd_ = -1;
}

PrivateDirectory::~PrivateDirectory() {
  Remove();
}

bool PrivateDirectory::StillNamed() const {
  if (fd_ < 0) return false;
  struct stat st {};
  return ::lstat(path_.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && IdentityOfStat(st) == id_;
}

void PrivateDirectory::Remove() {
  if (fd_ < 0) return;
  RemoveContents(fd_, 0);
  // The name goes only while it names this directory, looked at from its
  // parent (which no one else may change: a safe base).
  auto [parent, name] = SplitLast(path_);
  int parentFd = ::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (parentFd >= 0) {
    struct stat st {};
    if (::fstatat(parentFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode) &&
        IdentityOfStat(st) == id_) {
      ::unlinkat(parentFd, name.c_str(), AT_REMOVEDIR);
    }
    ::close(parentFd);
  }
  ::close(fd_);
  fd_ = -1;
}

void RemoveContentsAt(int dirFd) {
  RemoveContents(dirFd, 0);
}

std::optional<Identity> IdentityOf(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return IdentityOfStat(st);
}

std::string IdentityText(const Identity& id) {
  return std::to_string(id.device) + ":" + std::to_string(id.inode);
}

namespace {

bool ParseNumber(std::string_view text, std::uint64_t& out) {
  if (text.empty()) return false;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
  return error == std::errc() && end == text.data() + text.size();
}

}  // namespace

std::optional<Identity> ParseIdentity(std::string_view text) {
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  Identity id;
  if (!ParseNumber(text.substr(0, colon), id.device) ||
      !ParseNumber(text.substr(colon + 1), id.inode)) {
    return std::nullopt;
  }
  return id;
}

std::vector<std::string> RunRecordLines(const RunRecord& record) {
  std::vector<std::string> lines = {
      std::string(kBatchFileName) + " " + std::to_string(record.batch.device) + " " +
          std::to_string(record.batch.inode),
      record.kind == CommandKind::kProgram ? "kind program" : "kind viewer"};
  // A word that would end its line early is left out rather than cut.
  if (record.find && !record.find->empty() &&
      record.find->find_first_of("\r\n") == std::string::npos) {
    lines.push_back("find " + *record.find);
  }
  return lines;
}

std::optional<RunRecord> ParseRunRecord(std::string_view text) {
  // The two lines, and the find word's when there is one, each ended by CR LF
  // or LF.
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    if (end == std::string_view::npos) return std::nullopt;
    std::string_view line = text.substr(0, end);
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
    text.remove_prefix(end + 1);
  }
  if (lines.size() != 2 && lines.size() != 3) return std::nullopt;
  RunRecord record;
  if (lines.size() == 3) {
    if (!lines[2].starts_with("find ") || lines[2].size() == 5) return std::nullopt;
    record.find = std::string(lines[2].substr(5));
  }
  const std::string batchWord = std::string(kBatchFileName) + " ";
  std::string_view batch = lines[0];
  if (!batch.starts_with(batchWord)) return std::nullopt;
  batch.remove_prefix(batchWord.size());
  const std::size_t blank = batch.find(' ');
  if (blank == std::string_view::npos ||
      !ParseNumber(batch.substr(0, blank), record.batch.device) ||
      !ParseNumber(batch.substr(blank + 1), record.batch.inode)) {
    return std::nullopt;
  }
  if (lines[1] == "kind program") {
    record.kind = CommandKind::kProgram;
  } else if (lines[1] != "kind viewer") {
    return std::nullopt;
  }
  return record;
}

int OpenPrivateAt(int dirFd, const char* name, Identity* identity) {
  int fd = ::openat(dirFd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() ||
      (st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    ::close(fd);
    return -1;
  }
  if (identity) *identity = IdentityOfStat(st);
  return fd;
}

std::optional<std::string> ReadAll(int fd, std::size_t limit) {
  std::string text;
  char buffer[4096];
  while (text.size() < limit) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  return text;
}

namespace {

void WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
}

// A stop signal (Ctrl+C, Ctrl+\, a hang-up, a kill) that came while the
// return prompt waited: the prompt ends, the terminal is put back as it was,
// and then the signal is raised again for the program's own handling.
volatile sig_atomic_t promptSignal = 0;
constexpr int kPromptStops[] = {SIGINT, SIGQUIT, SIGHUP, SIGTERM};

void NotePromptSignal(int signal) {
  promptSignal = signal;
}

// The next byte of the terminal; -1 at its end, after timeoutMs (-1: no
// limit), after a stop signal, or after a signal for which stopped says true.
int NextByte(int timeoutMs, const std::function<bool()>& stopped = {}) {
  for (;;) {
    // A signal that came before the poll began does not interrupt it.
    if (promptSignal != 0) return -1;
    pollfd p{STDIN_FILENO, POLLIN, 0};
    int r = ::poll(&p, 1, timeoutMs);
    if (r < 0 && errno == EINTR) {
      if (promptSignal != 0 || (stopped && stopped())) return -1;
      continue;
    }
    if (r <= 0) return -1;
    unsigned char byte = 0;
    ssize_t n = ::read(STDIN_FILENO, &byte, 1);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n != 1) return -1;
    return byte;
  }
}

// After an ESC: true when a mouse report of a button press follows (SGR
// "[<b;x;yM" or X10 "[M" and three bytes); wheel turns are no clicks.
bool ReadsAsClick() {
  if (NextByte(50) != '[') return false;
  int c = NextByte(50);
  if (c == 'M') {
    int b = NextByte(50);
    NextByte(50);
    NextByte(50);
    return b >= 32 && ((b - 32) & 3) != 3 && ((b - 32) & 64) == 0;
  }
  if (c != '<') return false;
  std::string report;
  while ((c = NextByte(50)) >= 0 && report.size() < 32) {
    if (c == 'M' || c == 'm') break;
    report += static_cast<char>(c);
  }
  int button = 0;
  std::from_chars(report.data(), report.data() + report.size(), button);
  return c == 'M' && (button & (3 | 64)) != 3 && (button & 64) == 0;
}

}  // namespace

void WaitForReturn(const std::function<bool()>& stopped) {
  if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO)) return;
  struct termios saved {};
  if (::tcgetattr(STDIN_FILENO, &saved) != 0) return;
  struct termios keys = saved;
  keys.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
  keys.c_cc[VMIN] = 1;
  keys.c_cc[VTIME] = 0;
  // A stop signal would otherwise end the program with the terminal in the
  // prompt's modes, echo off and mouse reports on; one that is ignored stays
  // ignored.
  promptSignal = 0;
  struct sigaction previous[std::size(kPromptStops)]{};
  struct sigaction note {};
  note.sa_handler = NotePromptSignal;
  sigemptyset(&note.sa_mask);
  for (std::size_t i = 0; i < std::size(kPromptStops); ++i) {
    ::sigaction(kPromptStops[i], nullptr, &previous[i]);
    if (previous[i].sa_handler != SIG_IGN) ::sigaction(kPromptStops[i], &note, nullptr);
  }
  ::tcsetattr(STDIN_FILENO, TCSANOW, &keys);
  WriteAll(STDOUT_FILENO, std::string(kReturnPrompt) + "\x1b[?1000h\x1b[?1006h");
  for (;;) {
    int c = NextByte(-1, stopped);
    if (c < 0 || c == '\r' || c == '\n') break;
    if (c == 0x1b && ReadsAsClick()) break;
  }
  WriteAll(STDOUT_FILENO, "\x1b[?1006l\x1b[?1000l\r\n");
  ::tcsetattr(STDIN_FILENO, TCSANOW, &saved);
  for (std::size_t i = 0; i < std::size(kPromptStops); ++i) {
    ::sigaction(kPromptStops[i], &previous[i], nullptr);
  }
  if (const int signal = promptSignal; signal != 0) {
    promptSignal = 0;
    ::raise(signal);
  }
}

}  // namespace Dos
