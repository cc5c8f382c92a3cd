// The executable lor19: builds the host services, the terminal console and the
// program state, runs one start of Lor19 and turns its end into the exit code.
#include <cstdio>
#include <exception>
#include <string>

#include "core/app.h"
#include "core/lor19.h"
#include "db/dos.h"
#include "db/dos_machine.h"
#include "db/lorlib_catalogue.h"
#include "tui/console.h"
#include "tui/terminal_console.h"

namespace {

// Gives the terminal back as a plain text stream, however main is left.
class FullScreenGuard {
 public:
  FullScreenGuard(Tui::Console& console, Tui::Backend& backend)
      : console_(console), backend_(backend) {}
  ~FullScreenGuard() {
    if (console_.FullScreen()) backend_.EndFullScreen();
  }
  FullScreenGuard(const FullScreenGuard&) = delete;
  FullScreenGuard& operator=(const FullScreenGuard&) = delete;

 private:
  Tui::Console& console_;
  Tui::Backend& backend_;
};

}  // namespace

int main(int argc, char** argv) {
  Dos::GuardStandardStreams();
  Dos::Host host = Dos::Host::FromProcess(argc, argv);
  LorLib::MakeUserCatalogue(host, LorLib::MachineTopics::kAdd);
  // Drive M:, and a rebuild of the machine's documents in the background when
  // they are stale.
  Dos::Machine::Refresh(host);
  Tui::TerminalBackend backend;
  Tui::Console console(backend);
  console.onNoTerminal = [&backend, &host] {
    std::string reason = backend.FailureMessage();
    host.WriteError(reason.empty() ? "standard output is not a terminal" : reason);
    Dos::EndProgram(1);
  };

  int code = 0;
  try {
    FullScreenGuard guard(console, backend);
    Lor19::App app(console, host);
    code = Lor19::Start(app);
  } catch (const Dos::ProgramExit& end) {
    code = end.code;
  } catch (const std::exception& e) {
    // Only a broken invariant gets here; the terminal is already given back.
    host.WriteError(e.what());
    code = 1;
  }
  std::fflush(stdout);
  return code;
}
