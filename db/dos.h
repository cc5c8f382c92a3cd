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
#include <unordered_map>
#include <vector>

#include "db/dos_text.h"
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

// A path that begins with "~/" (or "~\\"): the user's home directory on the host.
inline bool IsHomePath(std::string_view path) {
  return path.size() >= 2 && path[0] == '~' && IsSeparator(path[1]);
}

// One shell argument is one word of the argument line, blanks included: a
// blank inside an argument is held as this byte, which neither the
// conversion of command-line words nor the keyboard ever produces, so the
// line still splits into the shell's words, and a hand-off saves and restores
// them unchanged. WordText gives a word its blanks back; ArgumentWord is the
// other way.
inline constexpr char kWordBlank = '\x7F';
std::string WordText(std::string_view word);
std::string ArgumentWord(std::string_view text);

// What one run of a command line came to.
struct RunResult {
  bool started = false;
  // The program's exit code once it started (128 + the signal that ended it).
  int exitCode = 0;
  // Why it did not start: one line of DOS text, "Cannot run READ: not found".
  std::string reason;
  // The line the user is told: the reason, "Command ended with exit code N"
  // for a program that failed, or nothing for one that ran and succeeded.
  std::string Outcome() const;
};

// The variable through which the caller tells the resumed lor19 how the
// command it ran for a hand-off ended: RunResult::Outcome in the locale's
// character set, set only when there is something to tell.
inline constexpr const char* kOutcomeVariable = "LOR_COMMAND_OUTCOME";

// Makes sure descriptors 0, 1 and 2 are open before anything else is opened:
// a closed one gets /dev/null, so no database or hand-off file can become the
// program's standard output. A closed standard output gets it read-only, so
// every write to it still fails as on a closed descriptor.
void GuardStandardStreams();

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

// true when path is a regular file this user may write and that has a write
// bit (a file no one may write is read-only for root too, as the file layer
// treats it).
bool MayWrite(const std::string& path);

class PathMemo;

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
  // true and the value (cut at the capacity) when name is set, names matched exactly.
  template <std::size_t N>
  bool GetEnvValue(std::string_view name, PasFun::Str<N>& value) const {
    auto v = Env(name);
    if (!v) return false;
    value.Assign(*v);
    return true;
  }
  std::optional<std::string> Env(std::string_view name) const;
  // Sets (or, with nothing, removes) a variable of the environment the
  // commands run from now on get.
  void SetEnv(const std::string& name, const std::optional<std::string>& value) {
    if (value) {
      env_[name] = *value;
    } else if (auto it = env_.find(name); it != env_.end()) {
      env_.erase(it);
    }
  }
  // GetEnvValue of a value that is text rather than a host path (a command
  // template): converted from the locale's character set to DOS text.
  template <std::size_t N>
  bool GetEnvText(std::string_view name, PasFun::Str<N>& value) const {
    auto v = Env(name);
    if (!v) return false;
    value.Assign(DosText(*v));
    return true;
  }
  // The words of the command line, read from the locale's character set,
  // joined by single blanks and cut at 128. The blanks around an argument
  // are dropped and the ones inside it kept as kWordBlank; an argument of
  // blanks only is no word.
  void GetArguments(PasFun::Str<128>& line) const;
  // The first word (as the user typed it) that GetArguments would cut or
  // leave out because the line has no room for it whole; nothing when all fit.
  std::optional<std::string> FirstArgumentPastTheLine() const;
  // "C:\" + the executable's file name.
  template <std::size_t N>
  void GetProgramPath(PasFun::Str<N>& path) const {
    path.Assign("C:\\" + exeName_);
  }
  // Runs a command line without a shell (at most 125 characters of it) and waits.
  RunResult RunCommandLine(std::string_view command) const;
  // true when a directory entry of any kind matches the (mapped) name. DOS
  // wildcards "*" and "?" in the last component match as DOS would.
  bool FindFirst(std::string_view pattern) const;

  // --- the path mapping
  // The host path for a DOS path, or nothing when it names another drive. A
  // name beyond ASCII is looked up as it is stored, then in UTF-8, and a new
  // one is kept in UTF-8 in a UTF-8 locale, as it is stored in any other.
  std::optional<std::string> MapPath(std::string_view dosPath) const;

  // --- running words: the runner that RunCommandLine and the caller share.
  // Splits the DOS command line at blanks, converts each word to the locale's
  // character set, finds the program (drive C:, then the executable's
  // directory, then PATH, ignoring case), maps path words, runs it with the
  // terminal and waits. Says nothing itself: a program that cannot start
  // gives its reason in the result.
  RunResult RunWords(std::string_view commandLine) const;
  // The same for words that are host text already (lor --run, given the
  // words the runner handed to the expansion script).
  RunResult RunHostWords(std::vector<std::string> words) const;
  // The program a bare or path word names, or nothing.
  std::optional<std::string> FindProgram(std::string_view word) const;

  // The host's own directory for temporary files (TMPDIR when set and not
  // empty, else "/tmp"): where an expanded file goes without TEMP. A DOS
  // machine used the root of the current drive, which a user cannot write here.
  std::string TemporaryDirectory() const;

  // --- text crossing into the host, in the locale's character set
  Charset TextCharset() const;
  std::string HostText(std::string_view dosText) const {
    return HostTextOf(dosText, TextCharset());
  }
  std::string DosText(std::string_view hostText) const {
    return DosTextOf(hostText, TextCharset());
  }

  // --- standard output: listing lines, not-found messages, the usage text.
  // A write that fails ends the program: one line on standard error, exit
  // code 1 (a listing cut short must not look like a complete one).
  // DOS text whose LFs are line ends; every other byte is shown as its glyph.
  void WriteOut(std::string_view text) const;
  // One line of DOS text, every byte as its glyph (an LF in a Name too), then
  // the host's line end.
  void WriteLine(std::string_view text) const;
  // Host text written as it is (a host path).
  void WriteHostOut(std::string_view text) const;
  // One line of DOS text on standard error, after the executable's name:
  // "lor19: text".
  void WriteError(std::string_view text) const;
  // A test collects standard output here instead of the real stream.
  void CaptureOutput(std::string* sink) { capture_ = sink; }

  const std::string& DriveC() const { return driveC_; }
  // The directory that holds the executable: where lor19, lor, read, edit,
  // lorcat, lorexp.bat and the installed sample catalogue are.
  const std::string& ProgramDir() const { return programDir_; }
  const std::string& ExeName() const { return exeName_; }
  DriveCSource Source() const { return source_; }
  // Drive M:, the machine's documents catalogue in use (see dos_machine.h);
  // empty while there is none, and M: then names nothing.
  const std::string& MachineDir() const { return machineDir_; }
  void UseMachineDir(std::string directory) { machineDir_ = std::move(directory); }
  // The rebuild of the machine's catalogue that this run started, or -1.
  int MachineRebuild() const { return machineRebuild_; }
  void SetMachineRebuild(int pid) { machineRebuild_ = pid; }
  // Moves drive C: elsewhere: the start-up's way back to the installed
  // catalogue when the user's own cannot be made.
  void UseDriveC(std::string directory, DriveCSource source) {
    driveC_ = std::move(directory);
    source_ = source;
  }

 private:
  // The runner's work on host words; dosWords, when given, are the DOS words
  // they came from, which path words are mapped from, as the file layer maps them.
  RunResult Run(std::vector<std::string> words, std::string_view shown,
                const std::vector<std::string_view>* dosWords = nullptr) const;
  // MapPath of a path that is DOS text (its names beyond ASCII also looked up
  // in UTF-8) or host text (looked up as it is).
  std::optional<std::string> MapPathFrom(std::string_view path, bool dosText) const;
  static std::optional<std::string> Utf8Name(std::string_view component);
  // MatchComponent, through the walk's memo when one is in force.
  std::optional<std::string> Match(const std::string& hostDir, std::string_view name) const;

  friend class PathMemo;
  PathMemo* memo_ = nullptr;  // the innermost PathMemo in force, if any

  std::string driveC_;
  std::string programDir_;
  std::string exeName_;
  DriveCSource source_ = DriveCSource::kBesideProgram;
  std::string machineDir_;
  int machineRebuild_ = -1;
  std::vector<std::string> args_;
  std::map<std::string, std::string, std::less<>> env_;
  std::string* capture_ = nullptr;
};

// What a started program's standard streams are: the terminal (Ctrl+C and
// Ctrl+\ are then the child's business while it runs), or /dev/null for a
// helper whose messages the user is not to see.
enum class ChildStreams { kTerminal, kQuiet };

// Starts the program at the host path args[0] with those arguments and the
// environment envp, and waits. true when it started, exitCode then its exit
// code (128 + the signal that killed it); false with exitCode the error of the
// failed fork or exec. Says nothing itself.
bool StartAndWait(std::vector<std::string> args, char* const* envp, int& exitCode,
                  ChildStreams streams = ChildStreams::kTerminal);

// For as long as it is in force (one walk over a catalogue: a search, one
// keystroke of the find box), the host's path mapping looks up each
// component found in a directory once: a database path, its directories and
// each directory's listing for the case-blind and 8.3 match are read once
// and reused. Only names found are kept, so a file that appears meanwhile is
// found; the next walk maps everything afresh. A memo is in force from its
// making (or Resume) to its end (or Pause); memos end in any order.
class PathMemo {
 public:
  explicit PathMemo(Host& host, bool inForce = true) : host_(host) {
    if (inForce) Resume();
  }
  ~PathMemo() { Pause(); }
  PathMemo(const PathMemo&) = delete;
  PathMemo& operator=(const PathMemo&) = delete;

  // Names kept at most (about half a megabyte): past it the memo starts over.
  static constexpr std::size_t kMostKept = 4096;
  // Whole paths kept at most (about 2 MB): one per database of a catalogue
  // of 1,000,000 entries.
  static constexpr std::size_t kMostPaths = 16384;

  void Resume() {
    if (inForce_) return;
    outer_ = host_.memo_;
    host_.memo_ = this;
    inForce_ = true;
  }
  // Out of the host's chain, what it found kept for a Resume.
  void Pause() {
    if (!inForce_) return;
    inForce_ = false;
    if (host_.memo_ == this) {
      host_.memo_ = outer_;
      return;
    }
    for (PathMemo* m = host_.memo_; m; m = m->outer_) {
      if (m->outer_ == this) m->outer_ = outer_;
    }
  }

 private:
  friend class Host;
  Host& host_;
  PathMemo* outer_ = nullptr;
  bool inForce_ = false;
  // host directory + NUL + component -> the host name it matched
  std::unordered_map<std::string, std::string> matches_;
  std::unordered_map<std::string, std::vector<std::string>> listings_;
  // 'D' or 'H' (DOS or host text) + a path from the root -> its host path
  std::unordered_map<std::string, std::string> paths_;
};

// Starts the program at the host path args[0] in a session of its own, its
// standard streams on /dev/null, and does not wait: the process id, or -1
// when it could not be started. The caller reaps it (WaitForChild).
int StartDetached(std::vector<std::string> args, char* const* envp);
// Waits up to milliseconds for a child that StartDetached started: true once
// it has ended (it is reaped then), false when it still runs.
bool WaitForChild(int pid, int milliseconds);

// Runs the program at the host path args[0] with standard input on /dev/null
// and collects its standard output into out (its standard error stays ours).
// true when it started and exited 0.
bool CaptureOutput(std::vector<std::string> args, char* const* envp, std::string& out);

// The names in a host directory, "." and ".." left out, in the order the
// directory gives them; empty when it cannot be read.
std::vector<std::string> ReadDirectory(const std::string& hostDir);

// Looks up one component in a host directory: exact, then ignoring ASCII case,
// then by 8.3 form; several candidates at one step give the first in byte order.
std::optional<std::string> MatchComponent(const std::string& hostDir, std::string_view name);

}  // namespace Dos
