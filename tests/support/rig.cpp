/*
 * Runs the whole program, or just its browser loop, inside the test process. The constructor hands
 * the options to the backend and the host and settles which directory is drive C:; the file
 * helpers go through OnDrive, so they work on a shared drive as well. A test calls Start for a
 * full run, or SetUpBrowserScreen and then RunLoop for the browser alone, with LoadSettings before
 * them if it needs the settings. Reading the screen is left to the frame helpers, which also work
 * on recorded frames.
 */
#include "tests/support/rig.h"

#include <sys/stat.h>

#include <fstream>
#include <iterator>

#include "browser/browser_loop.h"
#include "browser/screen.h"
#include "core/lor19.h"
#include "core/settings.h"
#include "tests/support/database.h"
#include "tests/support/screen_check.h"

namespace LorTest {

namespace {
constexpr long kIdlePolls = 3000;
}

// The drive is chosen twice because drive_ is declared last and is therefore still unbuilt when
// host is initialised; host must not read it.
Rig::Rig(const RigOptions& options)
    : con(backend),
      host(options.drive.empty() ? dir.path() : options.drive, "lor19", options.args, options.env),
      app(con, host),
      drive_(options.drive.empty() ? dir.path() : options.drive) {
  backend.mousePresent = options.mouse;
  backend.colour = options.colour;
  backend.recording = options.record;
  backend.size = options.size;
  // A test that forgot a key fails quickly instead of polling for long.
  backend.idlePollLimit = kIdlePolls;
}

std::string Rig::OnDrive(std::string_view relative) const {
  return drive_ + "/" + std::string(relative);
}

void Rig::Database(std::string_view relative, const std::vector<LorLib::Entry>& entries) {
  WriteDatabase(OnDrive(relative), entries);
}

void Rig::LoggingScript(std::string_view name) {
  std::string script =
      "#!/bin/sh\n"
      "echo \"$*\" >> \"$(dirname \"$0\")/" +
      std::string(name) + ".log\"\n";
  const std::string path = OnDrive(name);
  // The unnamed stream closes at the end of this statement, so the script is complete on disk
  // before its mode is changed.
  std::ofstream(path, std::ios::binary) << script;
  ::chmod(path.c_str(), 0755);
}

std::string Rig::Log(std::string_view name) const {
  // A log that does not exist leaves the stream failed, and reading from it yields an empty
  // string.
  std::ifstream in(OnDrive(std::string(name) + ".log"), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

int Rig::Start() {
  int returned = 0;
  const int code = ExitCodeOf([&] { returned = Lor19::Start(app); });
  // A plain return makes ExitCodeOf give -1, so Start's own result is used. A program that ends
  // itself with code 3 never assigns returned, and 3 comes back instead.
  return code == -1 ? returned : code;
}

void Rig::LoadSettings() {
  Lor19::LoadSettings(app);
}

void Rig::SetUpBrowserScreen() {
  Browser::SetUpScreen(app);
  Browser::OpenListDialog(app, "");
}

bool Rig::RunLoop() {
  // The backend counts idle polls from the last event it gave out, also across
  // an earlier run that used the script up; each run gets a fresh allowance.
  backend.idlePollLimit += kIdlePolls;
  // Only the end of the script is caught; any other exception leaves RunLoop and reaches the test.
  try {
    Browser::BrowserLoop(app);
    return true;
  } catch (const Tui::ScriptExhausted&) {
    return false;
  }
}

std::string Rig::Text(int row, int from, int to) const {
  return RowBytes(con.Screen(), row, from, to);
}

bool Rig::AllAttr(int row, int from, int to, std::uint8_t want) const {
  // The namespace must be spelled out, since the bare name would find this member and not the free
  // function.
  return LorTest::AllAttr(con.Screen(), row, from, to, want);
}

std::string Rig::MessageIn(const Tui::Frame& frame) const {
  return LorTest::MessageIn(frame, app.screen.attr.panel);
}

int ExitCodeOf(const std::function<void()>& call) {
  // Exceptions other than ProgramExit pass through to the caller.
  try {
    call();
  } catch (const Dos::ProgramExit& end) {
    return end.code;
  }
  return -1;
}

std::vector<LorLib::Entry> NumberedEntries(int n) {
  std::vector<LorLib::Entry> entries;
  for (int i = 1; i <= n; ++i) {
    const std::string name = NumberedName(static_cast<std::uint32_t>(i));
    entries.push_back(MakeEntry(name, "Entry " + name, "missing.txt"));
  }
  return entries;
}

std::string NumberedName(std::uint32_t i) {
  std::string digits = std::to_string(i);
  if (digits.size() < 2) digits.insert(0, "0");
  return "E" + digits;
}

}  // namespace LorTest
