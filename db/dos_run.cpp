// Running a command line on the host: no shell, so no character of a file name
// or a description can change what runs.
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "db/dos.h"

namespace Dos {

namespace {

// The argument vector execve takes: pointers into args, ended by a null.
std::vector<char*> ArgvOf(std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  return argv;
}

bool IsPathWord(std::string_view word) {
  if (word.find_first_of("\\/") != std::string_view::npos) return true;
  return word.size() >= 2 && PasFun::IsLetter(static_cast<unsigned char>(word[0])) &&
         word[1] == ':';
}

bool IsRunnableFile(const std::string& hostPath) {
  struct stat st;
  return ::stat(hostPath.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
         ::access(hostPath.c_str(), X_OK) == 0;
}

// Group or others may write the directory (or it cannot be looked at).
bool OthersMayWrite(const std::string& dir) {
  struct stat st;
  return ::stat(dir.c_str(), &st) != 0 || (st.st_mode & (S_IWGRP | S_IWOTH)) != 0;
}

// A word the runner maps to a host path: one with a backslash or a drive
// (DOS text), or one from the user's home ("~/notes", as a shell reads it),
// but never an option ("-I/usr/include", "--file=C:x" pass as written). Any
// other word passes as written: "and/or" in a description, or a host path
// ("/tmp/Read.Me"), whose case names its file on this host.
bool IsMappedWord(std::string_view word) {
  if (word.empty() || word[0] == '-') return false;
  const bool drive =
      word.size() >= 2 && PasFun::IsLetter(static_cast<unsigned char>(word[0])) && word[1] == ':';
  return drive || word.find('\\') != std::string_view::npos || IsHomePath(word);
}

}  // namespace

bool StartAndWait(std::vector<std::string> args, char* const* envp, int& exitCode,
                  ChildStreams streams) {
  std::vector<char*> argv = ArgvOf(args);

  // The child reports a failed exec through this pipe; a successful exec closes it.
  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) {
    exitCode = errno;
    return false;
  }
  // While the child has the terminal, Ctrl+C and Ctrl+\ are its business.
  const bool terminal = streams == ChildStreams::kTerminal;
  struct sigaction ignore {
  }, oldInt{}, oldQuit{};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  if (terminal) {
    ::sigaction(SIGINT, &ignore, &oldInt);
    ::sigaction(SIGQUIT, &ignore, &oldQuit);
  }
  std::fflush(nullptr);

  pid_t pid = ::fork();
  if (pid == 0) {
    if (terminal) {
      ::sigaction(SIGINT, &oldInt, nullptr);
      ::sigaction(SIGQUIT, &oldQuit, nullptr);
    } else {
      int devnull = ::open("/dev/null", O_RDWR);
      if (devnull >= 0) {
        ::dup2(devnull, STDIN_FILENO);
        ::dup2(devnull, STDOUT_FILENO);
        ::dup2(devnull, STDERR_FILENO);
      }
    }
    ::close(report[0]);
    ::execve(argv[0], argv.data(), envp);
    int err = errno;
    ssize_t ignored = ::write(report[1], &err, sizeof err);
    (void)ignored;
    ::_exit(127);
  }
  int forkError = errno;
  ::close(report[1]);
  bool started = false;
  if (pid < 0) {
    exitCode = forkError;
  } else {
    int err = 0;
    ssize_t n;
    do {
      n = ::read(report[0], &err, sizeof err);
    } while (n < 0 && errno == EINTR);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (n == static_cast<ssize_t>(sizeof err)) {
      exitCode = err;
    } else {
      started = true;
      // A child killed by a signal reports as a shell would: 128 + the signal.
      exitCode = WIFEXITED(status) ? WEXITSTATUS(status)
                                   : (WIFSIGNALED(status) ? 128 + WTERMSIG(status) : 1);
    }
  }
  ::close(report[0]);
  if (terminal) {
    ::sigaction(SIGINT, &oldInt, nullptr);
    ::sigaction(SIGQUIT, &oldQuit, nullptr);
  }
  return started;
}

int StartDetached(std::vector<std::string> args, char* const* envp) {
  std::vector<char*> argv = ArgvOf(args);
  std::fflush(nullptr);
  pid_t pid = ::fork();
  if (pid == 0) {
    // Out of the terminal's session, so its signals and its end leave it be.
    ::setsid();
    int devnull = ::open("/dev/null", O_RDWR);
    if (devnull >= 0) {
      ::dup2(devnull, STDIN_FILENO);
      ::dup2(devnull, STDOUT_FILENO);
      ::dup2(devnull, STDERR_FILENO);
    }
    ::execve(argv[0], argv.data(), envp);
    ::_exit(127);
  }
  return pid < 0 ? -1 : pid;
}

bool WaitForChild(int pid, int milliseconds) {
  for (int waited = 0;; waited += 10) {
    int status = 0;
    pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid || (done < 0 && errno != EINTR)) return true;
    if (waited >= milliseconds) return false;
    ::usleep(10000);
  }
}

bool CaptureOutput(std::vector<std::string> args, char* const* envp, std::string& out) {
  int pipeFds[2];
  if (::pipe2(pipeFds, O_CLOEXEC) != 0) return false;
  std::vector<char*> argv = ArgvOf(args);
  std::fflush(nullptr);
  pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(pipeFds[1], STDOUT_FILENO);
    int devnull = ::open("/dev/null", O_RDONLY);
    if (devnull >= 0) ::dup2(devnull, STDIN_FILENO);
    ::execve(argv[0], argv.data(), envp);
    ::_exit(127);
  }
  ::close(pipeFds[1]);
  if (pid < 0) {
    ::close(pipeFds[0]);
    return false;
  }
  char buffer[65536];
  for (;;) {
    ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    out.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(pipeFds[0]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::optional<std::string> Host::FindProgram(std::string_view word) const {
  if (word.empty()) return std::nullopt;
  if (IsPathWord(word)) {
    auto path = MapPath(word);
    if (path && IsRunnableFile(*path)) return path;
    return std::nullopt;
  }
  // Drive C: (the catalogue's own programs), then the executable's directory
  // (read, edit, lorexp.bat), then PATH.
  // Drive C: only while no one else may write its directory: a member of a
  // shared catalogue must not plant an "ls" there for the others.
  std::vector<std::string> dirs;
  if (!OthersMayWrite(driveC_)) dirs.push_back(driveC_);
  if (programDir_ != driveC_) dirs.push_back(programDir_);
  if (auto path = Env("PATH")) {
    std::size_t start = 0;
    while (start <= path->size()) {
      std::size_t colon = path->find(':', start);
      if (colon == std::string::npos) colon = path->size();
      // An empty element is no directory; the current one is not searched.
      if (colon > start) dirs.push_back(path->substr(start, colon - start));
      start = colon + 1;
    }
  }
  for (const auto& dir : dirs) {
    auto name = MatchComponent(dir, word);
    if (!name) continue;
    std::string candidate = dir.back() == '/' ? dir + *name : dir + "/" + *name;
    if (IsRunnableFile(candidate)) return candidate;
  }
  return std::nullopt;
}

std::string RunResult::Outcome() const {
  if (!started) return reason;
  if (exitCode == 0) return {};
  return "Command ended with exit code " + std::to_string(exitCode);
}

// The runner's work once the words are host text; shown names the program in
// the reason as the user wrote it.
RunResult Host::Run(std::vector<std::string> words, std::string_view shown,
                    const std::vector<std::string_view>* dosWords) const {
  RunResult result;
  if (words.empty()) {
    result.reason = "Cannot run an empty command";
    return result;
  }
  // The program is named as the user knows it: a path by its host path.
  std::string name = "Cannot run " + std::string(shown);
  if (IsPathWord(words[0])) {
    if (auto host = dosWords ? MapPathFrom((*dosWords)[0], true) : MapPathFrom(words[0], false))
      name = "Cannot run " + DosText(*host);
  }
  auto program = FindProgram(words[0]);
  if (!program) {
    // A path names one file: when it is there, what keeps it from running is
    // the reason. A bare name was searched for, and is not found.
    std::optional<std::string> path;
    if (IsPathWord(words[0])) path = MapPath(words[0]);
    struct stat st;
    if (path && ::stat(path->c_str(), &st) == 0) {
      result.reason = name + ": " + std::strerror(S_ISDIR(st.st_mode) ? EISDIR : EACCES);
    } else {
      result.reason = name + ": not found";
    }
    return result;
  }
  std::vector<std::string> args{*program};
  for (std::size_t i = 1; i < words.size(); ++i) {
    // Path words are mapped as names to be created: existing components
    // matched, the rest kept as written. A path on another drive passes as it is.
    // A DOS word is mapped from its DOS text, so the program gets the file
    // that the file layer checked, whatever characters its name holds.
    std::optional<std::string> mapped;
    if (dosWords && IsMappedWord((*dosWords)[i])) {
      mapped = MapPathFrom((*dosWords)[i], true);
    } else if (!dosWords && IsMappedWord(words[i])) {
      mapped = MapPathFrom(words[i], false);
    }
    args.push_back(mapped ? *mapped : words[i]);
  }
  std::vector<std::string> envText;
  for (const auto& [envName, value] : env_) envText.push_back(envName + "=" + value);
  std::vector<char*> envp;
  for (auto& e : envText) envp.push_back(e.data());
  envp.push_back(nullptr);

  int code = 0;
  result.started = StartAndWait(std::move(args), envp.data(), code);
  if (result.started) {
    result.exitCode = code;
  } else {
    result.reason = name + ": " + std::strerror(code);
  }
  return result;
}

RunResult Host::RunHostWords(std::vector<std::string> words) const {
  const std::string shown = words.empty() ? std::string() : DosText(words[0]);
  return Run(std::move(words), shown);
}

RunResult Host::RunWords(std::string_view commandLine) const {
  // The line is DOS text; the program gets its words in the locale's
  // character set, so a description or a file name reaches it as the screen
  // showed it and no control code of the catalogue reaches it raw.
  const std::vector<std::string_view> dosWords = PasFun::SplitWords(commandLine);
  std::vector<std::string> words;
  for (const auto& word : dosWords) words.push_back(HostText(word));
  return Run(std::move(words), dosWords.empty() ? std::string_view() : dosWords[0], &dosWords);
}

RunResult Host::RunCommandLine(std::string_view command) const {
  // DOS passes "/C " and the command to COMSPEC, so 125 characters of it reach
  // the interpreter. Commands never go through a shell on this host (no
  // character of a name may change what runs), so COMSPEC is not read; the
  // runner splits the line itself.
  return RunWords(command.substr(0, 125));
}

}  // namespace Dos
