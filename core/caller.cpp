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
// directory (TMPDIR, else /tmp). A place that another user owns or may write
// (other than a sticky directory of root's, as /tmp is) is passed over with
// one line on standard error: there the other user could rename the session
// directory away and put one of their own in its place. From the moment it
// is made the directory is held by its descriptor: lor reads the hand-off
// files through it, never through a link, and runs lor.bat only when it is
// the very file that lor19's run record (lor.run) names; lor19 is told the
// directory's identity and hands off into no other. The removal at the end
// walks by descriptors too, so a link put in place of a subdirectory is
// removed, never followed. The commands handed over run with the environment
// lor was given, TEMP included; only lor19 sees the session directory.
//
// "lor --run WORDS..." runs one command line through the runner and returns
// its exit code; the expansion script uses it to start the viewer or editor
// exactly as lor19 would.
#include <fcntl.h>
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
#include "db/dos_session.h"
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

// The environment lor was given with TEMP set to the session directory.
std::vector<std::string> Lor19Environment(const std::string& session) {
  std::vector<std::string> env;
  for (char** e = environ; e && *e; ++e) {
    if (std::strncmp(*e, "TEMP=", 5) != 0) env.emplace_back(*e);
  }
  env.push_back("TEMP=" + session);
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

// Where the session directory may go: TEMP, then TMPDIR, then /tmp, each
// only when it is safe (Dos::UnsafeBaseReason).
std::vector<Dos::BaseChoice> SessionBases(const Dos::Host& host) {
  std::vector<Dos::BaseChoice> choices;
  auto add = [&](std::string directory, std::string label) {
    for (const auto& c : choices) {
      if (c.directory == directory) return;
    }
    choices.push_back({std::move(directory), std::move(label)});
  };
  std::optional<std::string> temp = host.Env("TEMP");
  if (temp && !temp->empty()) add(host.MapPath(*temp).value_or(*temp), "TEMP");
  std::optional<std::string> tmpdir = host.Env("TMPDIR");
  if (tmpdir && !tmpdir->empty()) add(*tmpdir, "TMPDIR");
  add("/tmp", "");
  return choices;
}

// The command line of the batch file lor19 wrote for this hand-off: only the
// very file its run record names, read through the session directory's
// descriptor, never through a link, with the kind of command and the word
// the page was found by, as the record gives them. Nothing, with the reason,
// otherwise.
std::optional<std::string> HandedOverCommand(const Dos::PrivateDirectory& session,
                                             Dos::CommandKind& kind,
                                             std::optional<std::string>& find,
                                             std::string& reason) {
  const int dir = session.Descriptor();
  int runFd = Dos::OpenPrivateAt(dir, Dos::kRunFileName);
  std::optional<std::string> runText;
  if (runFd >= 0) {
    runText = Dos::ReadAll(runFd, 4096);
    ::close(runFd);
  }
  // A record is used once: the next hand-off must write its own.
  ::unlinkat(dir, Dos::kRunFileName, 0);
  std::optional<Dos::RunRecord> record = runText ? Dos::ParseRunRecord(*runText) : std::nullopt;
  if (!record) {
    reason = "no run record (" + std::string(Dos::kRunFileName) + ")";
    return std::nullopt;
  }
  Dos::Identity batchId;
  int fd = Dos::OpenPrivateAt(dir, Dos::kBatchFileName, &batchId);
  if (fd < 0 || batchId != record->batch) {
    if (fd >= 0) ::close(fd);
    reason = "no batch file that lor19 wrote";
    return std::nullopt;
  }
  // Two lines of which the second holds at most 128 characters.
  std::optional<std::string> text = Dos::ReadAll(fd, 65536);
  ::close(fd);
  const std::size_t first = text ? text->find('\n') : std::string::npos;
  const std::size_t end = first == std::string::npos ? first : text->find('\n', first + 1);
  if (end == std::string::npos) {
    reason = "no command in the batch file";
    return std::nullopt;
  }
  std::string line = text->substr(first + 1, end - first - 1);
  while (!line.empty() && line.back() == '\r') line.pop_back();
  kind = record->kind;
  find = record->find;
  return line;
}

// A regular file of this user in the session directory, not a link.
bool OwnFileAt(const Dos::PrivateDirectory& session, const char* name) {
  int fd = Dos::OpenPrivateAt(session.Descriptor(), name);
  if (fd < 0) return false;
  ::close(fd);
  return true;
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

  // Only a command this session handed over has an outcome to tell.
  ::unsetenv(Dos::kOutcomeVariable);
  CatchStops();
  std::optional<Dos::PrivateDirectory> session =
      Dos::PrivateDirectory::Make(SessionBases(host), kSessionPathLimit,
                                  [&](const std::string& line) { host.WriteError(line); });
  if (!session) {
    host.WriteError("no safe place for the session directory; set TEMP to a directory of your own");
    return 1;
  }
  ::setenv(Dos::kSessionVariable, Dos::IdentityText(session->Id()).c_str(), 1);

  const std::optional<std::string> givenFind = host.Env("LOR_FIND");
  int code = 0;
  while (stopSignal == 0) {
    code = RunLor19(host, lor19, argc, argv, Lor19Environment(session->Path()));
    if (code != kHandOff || stopSignal != 0) break;
    // Another directory put in its place would have the expanded members and
    // whatever the command reads there.
    if (!session->StillNamed()) {
      host.WriteError("the session directory " + session->Path() +
                      " was replaced; the command handed over is not run");
      code = 1;
      break;
    }
    // Without the history file the next start would begin afresh and hand the
    // same command over again, for ever.
    if (!OwnFileAt(*session, Entries::kHistoryFileName.data())) {
      host.WriteError("no history file in " + session->Path() + " after a hand-off");
      code = 1;
      break;
    }
    Dos::CommandKind kind = Dos::CommandKind::kViewer;
    std::string reason;
    std::optional<std::string> find;
    std::optional<std::string> command = HandedOverCommand(*session, kind, find, reason);
    if (!command) {
      host.WriteError(reason + " in " + session->Path() + " after a hand-off; nothing run");
      code = 1;
      break;
    }
    // The word the page was found by goes to that command only.
    host.SetEnv("LOR_FIND", find ? find : givenFind);
    const Dos::RunResult run = host.RunWords(*command);
    host.SetEnv("LOR_FIND", givenFind);
    PassOutcome(host, run);
    // A program's output stays on the terminal until the user has read it.
    if (run.started && kind == Dos::CommandKind::kProgram && stopSignal == 0) {
      Dos::WaitForReturn([] { return stopSignal != 0; });
    }
  }
  session->Remove();
  if (stopSignal != 0) {
    ::signal(stopSignal, SIG_DFL);
    ::raise(stopSignal);
  }
  return code;
}
