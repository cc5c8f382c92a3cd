// DOS services on a POSIX host: the environment, the command line, the
// executable's own path, running a command line, splitting a file name, a
// directory search, standard output, and the one mapping from DOS paths to host
// paths that every file operation goes through.
//
// Drive C: is the directory that holds the executable; its path is reported as
// "C:\" + its file name. "\" and "/" both separate directories. Each component
// is looked up exact, then ignoring ASCII case, then by its 8.3 form; a
// component that matches nothing is kept as written. Commands run without a
// shell: words split at blanks, the program looked up in drive C: and on PATH.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/pasfun.h"

namespace Dos {

// Ends the program with an exit code. Thrown by the two places that end the
// system on purpose (the hand-off with 255, a search without a string with 1)
// and caught in main, or by a test.
struct ProgramExit {
  int code;
};
[[noreturn]] void EndProgram(int code);

// The parts of a DOS file name (SplitFileName).
struct FileNameParts {
  PasFun::Str<2> drive;       // "C:" or empty
  PasFun::Str<64> directory;  // through the last separator
  PasFun::Str<8> name;        // up to the first "."
  PasFun::Str<4> extension;   // from that "." on
};
void SplitFileName(std::string_view name, FileNameParts& parts);

inline bool IsSeparator(char c) { return c == '\\' || c == '/'; }

class Host {
 public:
  // A host as the running program sees it: its real environment, arguments and
  // executable path (resolved through symbolic links).
  static Host FromProcess(int argc, char** argv);

  // A host put together by a test: drive C: is driveC, the executable is
  // driveC + "/" + exeName, the environment is exactly env.
  Host(std::string driveC, std::string exeName, std::vector<std::string> args,
       std::map<std::string, std::string> env);

  // --- DOS services
  // TRUE and the value (cut at the capacity) when name is set, names matched exactly.
  template <std::size_t N>
  bool GetEnvValue(std::string_view name, PasFun::Str<N>& value) const {
    auto v = Env(name);
    if (!v) return false;
    value.Assign(*v);
    return true;
  }
  std::optional<std::string> Env(std::string_view name) const;
  // The words of the command line joined by single blanks, cut at 128.
  void GetArguments(PasFun::Str<128>& line) const;
  // "C:\" + the executable's file name.
  template <std::size_t N>
  void GetProgramPath(PasFun::Str<N>& path) const {
    path.Assign("C:\\" + exeName_);
  }
  // Runs a command line without a shell (at most 125 characters of it) and waits.
  // TRUE when the program could be started, exitCode then being its exit code.
  bool RunCommandLine(std::string_view command, int& exitCode) const;
  // TRUE when a directory entry of any kind matches the (mapped) name. DOS
  // wildcards "*" and "?" in the last component match as DOS would.
  bool FindFirst(std::string_view pattern) const;

  // --- the path mapping
  // The host path for a DOS path, or nothing when it names another drive.
  std::optional<std::string> MapPath(std::string_view dosPath) const;

  // --- running words: the runner that RunCommandLine and the caller share.
  // Splits at blanks, finds the program (drive C:, then PATH, ignoring case),
  // maps path words, runs it with the terminal and waits. On failure writes a
  // one-line message to standard error and returns false.
  bool RunWords(std::string_view commandLine, int& exitCode) const;
  // The program a bare or path word names, or nothing.
  std::optional<std::string> FindProgram(std::string_view word) const;

  // The host's own directory for temporary files (TMPDIR when set and not
  // empty, else "/tmp"): where an expanded file goes without TEMP. A DOS
  // machine used the root of the current drive, which a user cannot write here.
  std::string TemporaryDirectory() const;

  // --- standard output: listing lines, not-found messages, the usage text.
  void WriteOut(std::string_view text) const;
  // One line on standard error, after the executable's name: "lor19: text".
  void WriteError(std::string_view text) const;
  // A test collects standard output here instead of the real stream.
  void CaptureOutput(std::string* sink) { capture_ = sink; }

  const std::string& DriveC() const { return driveC_; }
  const std::string& ExeName() const { return exeName_; }

 private:
  std::string driveC_;
  std::string exeName_;
  std::vector<std::string> args_;
  std::map<std::string, std::string, std::less<>> env_;
  std::string* capture_ = nullptr;
};

// Starts the program at the host path args[0] with those arguments and the
// environment envp, with the terminal, and waits; Ctrl+C and Ctrl+\ are the
// child's business meanwhile. TRUE when it started, exitCode then its exit
// code (128 + the signal that killed it); FALSE with exitCode the error of the
// failed fork or exec. Says nothing itself.
bool StartAndWait(std::vector<std::string> args, char* const* envp, int& exitCode);

// Looks up one component in a host directory: exact, then ignoring ASCII case,
// then by 8.3 form; several candidates at one step give the first in byte order.
std::optional<std::string> MatchComponent(const std::string& hostDir, std::string_view name);

}  // namespace Dos
