// A program run in memory for browser tests: a temporary drive C: with the
// test's databases and scripts, the in-memory console, the real settings, and
// helpers that run the browser until its script of keys and clicks runs out
// and read the screen back as text and attributes.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/app.h"
#include "db/dos.h"
#include "db/lorlib.h"
#include "tests/support/temp_dir.h"
#include "tui/console.h"
#include "tui/memory_backend.h"

namespace LorTest {

struct BrowserFixtureOptions {
  std::map<std::string, std::string> env;
  std::vector<std::string> args;
  bool mouse = false;
  bool colour = true;
};

inline BrowserFixtureOptions WithEnv(std::map<std::string, std::string> env) {
  BrowserFixtureOptions o;
  o.env = std::move(env);
  return o;
}
inline BrowserFixtureOptions WithArgs(std::vector<std::string> args) {
  BrowserFixtureOptions o;
  o.args = std::move(args);
  return o;
}

class BrowserFixture {
 public:
  explicit BrowserFixture(const BrowserFixtureOptions& options = {});

  TempDir dir;  // drive C:
  Tui::MemoryBackend backend;
  Tui::Console con;
  Dos::Host host;
  Lor19::App app;

  // Writes a database under drive C: ("lor.ini", "topics/sub.lor").
  void Database(std::string_view relative, const std::vector<LorLib::Entry>& entries);
  // An executable shell script under drive C: that appends its arguments, one
  // line per run, to "<name>.log" beside it.
  void LoggingScript(std::string_view name);
  std::string Log(std::string_view name) const;

  // The settings from the environment, as a start would read them.
  void LoadSettings();
  // The browser dialog as a browser run builds it.
  void SetUpBrowserScreen();
  // Runs the browser loop until it returns (true) or the script runs out
  // while it waits (false; the screen then stands as the user would see it).
  bool RunLoop();

  // --- the topic level on screen
  std::uint32_t Current() { return app.st.path.Current().current.Get(); }
  std::uint32_t First() { return app.st.path.Current().first.Get(); }
  int Depth() const { return app.st.path.depth; }

  // --- the screen
  // Characters of a screen row from column from to column to (code page 437
  // bytes; blanks as blanks).
  std::string Text(int row, int from = 0, int to = 79) const;
  // true when every cell of the row from..to has the attribute.
  bool AllAttr(int row, int from, int to, std::uint8_t attr) const;
  std::uint8_t Attr(int col, int row) const { return con.CellAt(col, row).attr; }
  std::uint8_t Char(int col, int row) const { return con.CellAt(col, row).ch; }
  // The message shown in an open message box (row 12 between the box edges), or "".
  std::string MessageShown() const;
};

// n entries named E01, E02, ... (Description "Entry E01", ...) of type Lor Page.
std::vector<LorLib::Entry> NumberedEntries(int n);
// The Name NumberedEntries gives entry i.
std::string NumberedName(std::uint32_t i);

}  // namespace LorTest
