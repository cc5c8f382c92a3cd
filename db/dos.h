// DOS services on a POSIX host: the environment, the command line, the
// executable's own path, running a command line, splitting a file name, a
// directory search, standard output, and the one mapping from DOS paths to host
// paths that every file operation goes through.
//
// Drive C: is the catalogue's directory: LOR_HOME when set, else the
// directory of the executable when it holds a lor.ini this user may write,
// else the user's own catalogue under the XDG data directory. The executable's
// path is reported as "C:\" + its file name. "\" and "/" both separate
// directories. Each component is looked up exact, then ignoring ASCII case,
// then by its 8.3 form; a component that matches nothing is kept as written.
// Commands run without a shell: words split at blanks, the program looked up
// in drive C:, then in the executable's own directory, then on PATH.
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

inline bool IsSeparator(char c) {
  return c == '\\' || c == '/';
}

// Why drive C: is where it is.
enum class DriveCSource {
  kLorHome,        // LOR_HOME names it
  kBesideProgram,  // the executable's directory, whose lor.ini this user may write
  kUserCatalogue,  // the user's own, ${XDG_DATA_HOME:-$HOME/.local/share}/lor
};

struct DriveCChoice {
  std::string directory;
  DriveCSource source;
};

// Where drive C: is for an executable in programDir, given the values of
// LOR_HOME, XDG_DATA_HOME and HOME (nothing when unset). An empty LOR_HOME
// counts as unset, and a relative one is taken from the current directory; an
// XDG_DATA_HOME that is empty or relative is ignored, as the XDG rules say.
// Without a home of any kind the executable's directory stays drive C:.
DriveCChoice ChooseDriveC(const std::string& programDir, const std::optional<std::string>& lorHome,
                          const std::optional<std::string>& xdgDataHome,
                          const std::optional<std::string>& home);

// TRUE when path is a regular file this user may write and that has a write
// bit (a file no one may write is read-only for root too, as the file layer
// treats it).
bool MayWrite(const std::string& path);

class Host {
 public:
  // A host as the running program sees it: its real environment and arguments,
  // its executable's directory (symbolic links resolved), and drive C: chosen
  // by ChooseDriveC.
  static Host FromProcess(int argc, char** argv);

  // A host put together by a test: drive C: is driveC, the executable is
  // driveC + "/" + exeName, the environment is exactly env.
  Host(std::string driveC, std::string exeName, std::vector<std::string> args,
       std::map<std::string, std::string> env);
  // The same with the executable in a directory of its own, programDir.
  Host(std::string driveC, std::string programDir, std::string exeName,
       std::vector<std::string> args, std::map<std::string, std::string> env,
       DriveCSource source = DriveCSource::kBesideProgram);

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
  // Splits at blanks, finds the program (drive C:, then the executable's
  // directory, then PATH, ignoring case),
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
  // The directory that holds the executable: where lor19, lor, read, edit,
  // lorcat, lorexp.bat and the installed sample catalogue are.
  const std::string& ProgramDir() const { return programDir_; }
  const std::string& ExeName() const { return exeName_; }
  DriveCSource Source() const { return source_; }
  // Moves drive C: elsewhere: the start-up's way back to the installed
  // catalogue when the user's own cannot be made.
  void UseDriveC(std::string directory, DriveCSource source) {
    driveC_ = std::move(directory);
    source_ = source;
  }

 private:
  std::string driveC_;
  std::string programDir_;
  std::string exeName_;
  DriveCSource source_ = DriveCSource::kBesideProgram;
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
