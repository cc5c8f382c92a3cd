// lor: the program users run. It makes a private directory for the session
// and starts lor19 (beside it) with the words it was given and that directory
// as TEMP; when lor19 ends with exit code 255 it has handed a command over in
// TEMP\lor.bat and its state in TEMP\lor.hst, so lor runs the command on
// line 2 of the batch file through the same runner lor19 uses and starts
// lor19 again, which resumes from the history file. Any other exit code ends
// the round and is lor's own. The directory goes when the session ends, with
// whatever lor19 and the expansion script left in it.
//
// The session directory is made fresh by mkdtemp (mode 0700, a name no one
// can guess) inside TEMP when TEMP is set, else inside the host's temporary
// directory (TMPDIR, else /tmp; also for an empty TEMP). TEMP is often a directory that every user
// may write: in a directory of its own nobody else can plant, read or swap
// the hand-off files or the expanded members of compressed entries, and two
// sessions (two terminals of one user) never meet in it. Without TEMP the
// session hands off all the same, so those members never land in the shared
// /tmp either. The commands handed over run with the environment lor was
// given, TEMP included; only lor19 sees the session directory.
//
// "lor --run WORDS..." runs one command line through the runner and returns
// its exit code; the expansion script uses it to start the viewer or editor
// exactly as lor19 would.
#include <fcntl.h>
#include <ftw.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "db/dos.h"
#include "db/dos_machine.h"
#include "entries/history.h"

extern char** environ;

namespace {

constexpr int kHandOff = 255;

// A hang-up, Ctrl+C between two runs, or a plain kill: lor lets the program
// it waits for end (it has the same terminal and gets the signal too), takes
// the session directory away, and then ends by that signal.
volatile sig_atomic_t stopSignal = 0;

void NoteStop(int signal) {
  stopSignal = signal;
}

// A signal ignored when lor started (a background job's Ctrl+C, nohup's
// hang-up) stays ignored.
void CatchStops() {
  struct sigaction note {};
  note.sa_handler = NoteStop;
  sigemptyset(&note.sa_mask);
  for (int signal : {SIGHUP, SIGINT, SIGTERM}) {
    struct sigaction old {};
    if (::sigaction(signal, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
    ::sigaction(signal, &note, nullptr);
  }
}

// The environment lor was given with TEMP set to the session directory, or
// without TEMP when there is none.
std::vector<std::string> Lor19Environment(const std::optional<std::string>& session) {
  std::vector<std::string> env;
  for (char** e = environ; e && *e; ++e) {
    if (std::strncmp(*e, "TEMP=", 5) != 0) env.emplace_back(*e);
  }
  if (session) env.push_back("TEMP=" + *session);
  return env;
}

// Starts lor19 with the words as they came (no splitting, no mapping) and
// waits, through the runner's start. The terminal is inherited; Ctrl+C and
// Ctrl+\ are lor19's business while it runs.
int RunLor19(const Dos::Host& host, const std::string& program, int argc, char** argv,
             std::vector<std::string> env) {
  std::vector<std::string> args{program};
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  int code = 0;
  if (Dos::StartAndWait(std::move(args), envp.data(), code)) return code;
  host.WriteError("cannot start " + program + ": " + std::strerror(code));
  return 127;
}

// lor19 holds TEMP in 128 characters and names an expanded member
// TEMP\NAME.EXT within them: a longer session directory would reach it cut,
// as TEMP itself or a directory above it that others may write. Command
// lines split at blanks, so one in the directory's path would cut the
// expanded member's path in two.
constexpr std::size_t kSessionPathLimit = Lor19::Text128::capacity - 1 - 12;

bool Lor19CanName(const std::string& directory) {
  return directory.size() <= kSessionPathLimit && directory.find(' ') == std::string::npos;
}

// A fresh directory of this user's own inside base, or nothing (errno tells).
std::optional<std::string> MakeSessionDirectory(const std::string& base) {
  std::string pattern = (base.empty() || base.back() != '/' ? base + "/" : base) + "lor-XXXXXX";
  if (!::mkdtemp(pattern.data())) return std::nullopt;
  if (pattern[0] == '/') return pattern;
  // lor19 and the commands may look at it from another directory.
  char* absolute = ::realpath(pattern.c_str(), nullptr);
  if (!absolute) return pattern;
  std::string path(absolute);
  std::free(absolute);
  return path;
}

// The directory and everything in it; links are removed, never followed.
void RemoveTree(const std::string& dir) {
  ::nftw(
      dir.c_str(),
      [](const char* path, const struct stat*, int, struct FTW*) {
        ::remove(path);
        return 0;
      },
      16, FTW_DEPTH | FTW_PHYS | FTW_MOUNT);
}

// A regular file of this user, opened without following a link and without
// waiting on a FIFO; -1 for anything else.
int OpenOwnFile(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
    ::close(fd);
    return -1;
  }
  return fd;
}

bool OwnFileExists(const std::string& path) {
  int fd = OpenOwnFile(path);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

// Line 2 of the hand-off batch file, without its line end; find gets the
// value of a third line "SET LOR_FIND=word", when there is one.
std::optional<std::string> HandedOverCommand(const std::string& batchPath,
                                             std::optional<std::string>& find) {
  find.reset();
  int fd = OpenOwnFile(batchPath);
  if (fd < 0) return std::nullopt;
  // Two lines of which the second holds at most 128 characters.
  char buffer[4096];
  std::string text;
  ssize_t n;
  while (text.size() < 65536 && (n = ::read(fd, buffer, sizeof buffer)) != 0) {
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    text.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  std::size_t first = text.find('\n');
  if (first == std::string::npos) return std::nullopt;
  std::size_t end = text.find('\n', first + 1);
  if (end == std::string::npos) return std::nullopt;
  std::string line = text.substr(first + 1, end - first - 1);
  while (!line.empty() && line.back() == '\r') line.pop_back();
  constexpr std::string_view kSetFind = "SET LOR_FIND=";
  std::string third = text.substr(end + 1, text.find('\n', end + 1) - end - 1);
  while (!third.empty() && third.back() == '\r') third.pop_back();
  if (third.starts_with(kSetFind)) find = third.substr(kSetFind.size());
  return line;
}

// The words are the runner's own, in the locale already: run as they are.
int RunOnce(const Dos::Host& host, int argc, char** argv) {
  Dos::RunResult run = host.RunHostWords(std::vector<std::string>(argv + 2, argv + argc));
  if (run.started) return run.exitCode;
  host.WriteError(run.reason);
  return 127;
}

// The next start of lor19 tells the user how the handed-over command ended
// (in the message box over the rebuilt browser, or on standard error in a
// search), as it does for a command it runs itself.
void PassOutcome(const Dos::Host& host, const Dos::RunResult& run) {
  const std::string outcome = run.Outcome();
  if (outcome.empty()) {
    ::unsetenv(Dos::kOutcomeVariable);
  } else {
    ::setenv(Dos::kOutcomeVariable, host.HostText(outcome).c_str(), 1);
  }
}

}  // namespace

int main(int argc, char** argv) {
  Dos::GuardStandardStreams();
  Dos::Host host = Dos::Host::FromProcess(argc, argv);
  // The words lor19 hands over may name pages on drive M:.
  Dos::Machine::UseCatalogueInPlace(host);
  if (argc >= 2 && std::strcmp(argv[1], "--run") == 0) return RunOnce(host, argc, argv);

  // Beside lor, wherever drive C: (the catalogue) is.
  std::string lor19 = host.ProgramDir() + "/lor19";
  std::optional<std::string> temp = host.Env("TEMP");
  std::string base =
      temp && !temp->empty() ? host.MapPath(*temp).value_or(*temp) : host.TemporaryDirectory();

  // Only a command this session handed over has an outcome to tell.
  ::unsetenv(Dos::kOutcomeVariable);
  CatchStops();
  std::optional<std::string> session = MakeSessionDirectory(base);
  if (session && !Lor19CanName(*session)) {
    std::string fallback = host.TemporaryDirectory();
    if (!Lor19CanName(fallback + "/lor-XXXXXX")) fallback = "/tmp";
    host.WriteError("the session directory " + *session +
                    " is too long for lor19 or holds a blank; making it in " + fallback);
    ::rmdir(session->c_str());
    base = fallback;
    session = MakeSessionDirectory(base);
  }
  if (!session) {
    // lor19 then runs each command itself, as it does without TEMP.
    host.WriteError("cannot make a session directory in " + base + ": " + std::strerror(errno) +
                    "; running without a hand-off");
    return RunLor19(host, lor19, argc, argv, Lor19Environment(std::nullopt));
  }
  const std::string history = *session + "/" + std::string(Entries::kHistoryFileName);
  const std::string batch = *session + "/lor.bat";

  const std::optional<std::string> givenFind = host.Env("LOR_FIND");
  int code = 0;
  while (stopSignal == 0) {
    code = RunLor19(host, lor19, argc, argv, Lor19Environment(session));
    if (code != kHandOff || stopSignal != 0) break;
    // Without the history file the next start would begin afresh and hand the
    // same command over again, for ever.
    if (!OwnFileExists(history)) {
      host.WriteError("no history file in " + *session + " after a hand-off");
      code = 1;
      break;
    }
    std::optional<std::string> find;
    std::optional<std::string> command = HandedOverCommand(batch, find);
    if (!command) {
      host.WriteError("no command in " + batch + " after a hand-off");
      code = 1;
      break;
    }
    // The word the page was found by goes to that command only.
    host.SetEnv("LOR_FIND", find ? std::optional(host.HostText(*find)) : givenFind);
    PassOutcome(host, host.RunWords(*command));
    host.SetEnv("LOR_FIND", givenFind);
  }
  RemoveTree(*session);
  if (stopSignal != 0) {
    ::signal(stopSignal, SIG_DFL);
    ::raise(stopSignal);
  }
  return code;
}
