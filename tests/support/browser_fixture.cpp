/*
 * Runs the browser against an in-memory console and a temporary drive. The constructor applies the
 * options, the writing helpers fill the drive, SetUpBrowserScreen opens the dialog and RunLoop
 * then works through the backend's script. The readers look at the console, so they show what the
 * last run left there. The constructor loads no settings; a test that depends on them calls
 * LoadSettings itself.
 */
#include "tests/support/browser_fixture.h"

#include <sys/stat.h>

#include "browser/browser_loop.h"
#include "browser/screen.h"
#include "core/settings.h"
#include "tests/support/database.h"

namespace LorTest {

namespace {
constexpr long kIdlePolls = 3000;
}

// Members are built in declaration order: the console needs the backend, the host needs dir's path
// and the app needs both console and host, so reordering them in the class would hand out unbuilt
// objects.
BrowserFixture::BrowserFixture(const BrowserFixtureOptions& options)
    : con(backend), host(dir.path(), "lor19", options.args, options.env), app(con, host) {
  backend.mousePresent = options.mouse;
  backend.colour = options.colour;
  // A test that forgot a key fails quickly instead of polling for long.
  backend.idlePollLimit = kIdlePolls;
}

void BrowserFixture::Database(std::string_view relative,
                              const std::vector<LorLib::Entry>& entries) {
  WriteDatabase(dir / relative, entries);
}

void BrowserFixture::LoggingScript(std::string_view name) {
  // The log's place comes from $0, not the working directory, so it lands beside the script
  // wherever that is started from.
  std::string script =
      "#!/bin/sh\n"
      "echo \"$*\" >> \"$(dirname \"$0\")/" +
      std::string(name) + ".log\"\n";
  std::string path = dir.Write(name, script);
  ::chmod(path.c_str(), 0755);
}

std::string BrowserFixture::Log(std::string_view name) const {
  std::string file = std::string(name) + ".log";
  // A script that has not run yet has no log, which reads as empty.
  return dir.Exists(file) ? dir.Read(file) : std::string();
}

void BrowserFixture::LoadSettings() {
  Lor19::LoadSettings(app);
}

void BrowserFixture::SetUpBrowserScreen() {
  Browser::SetUpScreen(app);
  Browser::OpenDialog(app, 60, 16, "");
}

bool BrowserFixture::RunLoop() {
  // The backend counts idle polls from the last event it gave out, also across
  // an earlier run that used the script up; each run gets a fresh allowance.
  backend.idlePollLimit += kIdlePolls;
  try {
    Browser::BrowserLoop(app);
    return true;
  } catch (const Tui::ScriptExhausted&) {
    return false;
  }
}

std::string BrowserFixture::Text(int row, int from, int to) const {
  std::string s;
  for (int c = from; c <= to; ++c) s += static_cast<char>(con.CellAt(c, row).ch);
  return s;
}

bool BrowserFixture::AllAttr(int row, int from, int to, std::uint8_t want) const {
  for (int c = from; c <= to; ++c) {
    if (con.CellAt(c, row).attr != want) return false;
  }
  return true;
}

std::string BrowserFixture::MessageShown() const {
  std::string s;
  // Cells in other attributes are dropped, not blanked, so the box edges and the screen around the
  // box stay out of the message.
  for (int c = 0; c < Tui::kScreenCols; ++c) {
    const Tui::Cell& cell = con.CellAt(c, 12);
    if (cell.attr == app.screen.attr.panel) s += static_cast<char>(cell.ch);
  }
  std::size_t b = s.find_first_not_of(' '), e = s.find_last_not_of(' ');
  return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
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
  // Pads to two digits: 7 gives E07, 100 gives E100.
  if (digits.size() < 2) digits.insert(0, "0");
  return "E" + digits;
}

}  // namespace LorTest
