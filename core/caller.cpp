// lor: the program users run. It starts lor19 (beside it) with the words it
// was given; when lor19 ends with exit code 255 it has handed a command over
// in TEMP\lor.bat and its state in TEMP\lor.hst, so lor runs the command on
// line 2 of the batch file through the same runner lor19 uses and starts
// lor19 again, which resumes from the history file. Any other exit code ends
// the round and is lor's own. A history file is removed before the first
// start (only a real hand-off may resume) and after the last one.
//
// "lor --run WORDS..." runs one command line through the runner and returns
// its exit code; the expansion script uses it to start the viewer or editor
// exactly as lor19 would.
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "db/dos.h"

extern char** environ;

namespace {

constexpr int kHandOff = 255;

// Starts lor19 with the words as they came (no splitting, no mapping) and
// waits, through the runner's start. The terminal and the environment are
// inherited; Ctrl+C and Ctrl+\ are lor19's business while it runs.
int RunLor19(const Dos::Host& host, const std::string& program, int argc, char** argv) {
  std::vector<std::string> args{program};
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  int code = 0;
  if (Dos::StartAndWait(std::move(args), environ, code)) return code;
  host.WriteError("cannot start " + program + ": " + std::strerror(code));
  return 127;
}

// Line 2 of the hand-off batch file, without its line end.
std::optional<std::string> HandedOverCommand(const std::string& batchPath) {
  std::ifstream in(batchPath, std::ios::binary);
  if (!in) return std::nullopt;
  std::string line;
  if (!std::getline(in, line) || !std::getline(in, line)) return std::nullopt;
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
  return line;
}

bool Exists(const std::string& path) {
  return ::access(path.c_str(), F_OK) == 0;
}

int RunOnce(const Dos::Host& host, int argc, char** argv) {
  std::string line;
  for (int i = 2; i < argc; ++i) {
    if (!line.empty()) line += ' ';
    line += argv[i];
  }
  int code = 0;
  return host.RunWords(line, code) ? code : 127;
}

}  // namespace

int main(int argc, char** argv) {
  Dos::Host host = Dos::Host::FromProcess(argc, argv);
  if (argc >= 2 && std::strcmp(argv[1], "--run") == 0) return RunOnce(host, argc, argv);

  // Beside lor, wherever drive C: (the catalogue) is.
  std::string lor19 = host.ProgramDir() + "/lor19";
  std::optional<std::string> temp = host.Env("TEMP");
  if (!temp) return RunLor19(host, lor19, argc, argv);

  std::optional<std::string> history = host.MapPath(*temp + "\\lor.hst");
  std::optional<std::string> batch = host.MapPath(*temp + "\\lor.bat");
  auto removeHistory = [&] {
    if (history) ::unlink(history->c_str());
  };

  removeHistory();
  int code = 0;
  for (;;) {
    code = RunLor19(host, lor19, argc, argv);
    if (code != kHandOff) break;
    // Without the history file the next start would begin afresh and hand the
    // same command over again, for ever.
    if (!history || !Exists(*history)) {
      host.WriteError("no history file in " + *temp + " after a hand-off");
      code = 1;
      break;
    }
    std::optional<std::string> command = batch ? HandedOverCommand(*batch) : std::nullopt;
    if (!command) {
      host.WriteError("no command in " + *temp + "\\lor.bat after a hand-off");
      code = 1;
      break;
    }
    int ignored = 0;
    host.RunWords(*command, ignored);  // the command's exit code is not looked at
  }
  removeHistory();
  return code;
}
