// One program run in memory, the rig of every test that needs the program's
// state: a temporary drive C: (or a drive given), the in-memory console on a
// backend that can keep every frame shown, the host and the program's state,
// and helpers that write databases and scripts, run the browser until its
// script of keys and clicks runs out and read the screen back as text and
// attributes.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "browser/screen.h"
#include "core/app.h"
#include "db/dos.h"
#include "db/lorlib.h"
#include "tests/support/recording_backend.h"
#include "tests/support/temp_dir.h"
#include "tui/console.h"

namespace LorTest {

struct RigOptions {
  std::map<std::string, std::string> env;
  std::vector<std::string> args;
  bool mouse = false;
  bool colour = true;
  // The backend keeps every distinct frame shown (backend.frames), so a test
  // can tell what a box showed after it closed.
  bool record = false;
  // Drive C: in this existing directory instead of the rig's own temporary
  // one: a drive several program runs share, one after another or at once.
  std::string drive;
  // The terminal's size (the screen takes it when it is set up).
  Tui::ScreenSize size;

  // The same options one at a time: RigOptions().Mouse().Record().
  RigOptions& Mouse(bool on = true) {
    mouse = on;
    return *this;
  }
  RigOptions& Colour(bool on) {
    colour = on;
    return *this;
  }
  RigOptions& Record() {
    record = true;
    return *this;
  }
  RigOptions& Size(int cols, int rows) {
    size = {cols, rows};
    return *this;
  }
  RigOptions& Drive(std::string path) {
    drive = std::move(path);
    return *this;
  }
};

inline RigOptions WithEnv(std::map<std::string, std::string> env) {
  RigOptions o;
  o.env = std::move(env);
  return o;
}
inline RigOptions WithArgs(std::vector<std::string> args) {
  RigOptions o;
  o.args = std::move(args);
  return o;
}

class Rig {
 public:
  explicit Rig(const RigOptions& options = {});

  TempDir dir;  // drive C:, unless the options gave another
  RecordingBackend backend;
  Tui::Console con;
  Dos::Host host;
  Lor19::App app;
  // The attribute table the screen set-up installed (the default scheme's
  // before it).
  const Lor19::Attributes& attr = app.screen.attr;

  // The host path of drive C: ("/tmp/..."), and of a file under it.
  const std::string& Drive() const { return drive_; }
  std::string OnDrive(std::string_view relative) const;

  // Writes a database under drive C: ("lor.ini", "topics/sub.lor").
  void Database(std::string_view relative, const std::vector<LorLib::Entry>& entries);
  // An executable shell script under drive C: that appends its arguments, one
  // line per run, to "<name>.log" beside it.
  void LoggingScript(std::string_view name);
  std::string Log(std::string_view name) const;

  // A start of the program with the rig's words and environment: what it
  // returned, or the exit code it ended the program with.
  int Start();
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
  bool AllAttr(int row, int from, int to, std::uint8_t want) const;
  std::uint8_t Attr(int col, int row) const { return con.CellAt(col, row).attr; }
  std::uint8_t Char(int col, int row) const { return con.CellAt(col, row).ch; }
  // The message shown in an open message box (row 12 between the box edges), or "".
  std::string MessageShown() const { return MessageIn(con.Screen()); }
  // The same on a frame shown earlier.
  std::string MessageIn(const Tui::Frame& frame) const;

 private:
  std::string drive_;
};

// Runs the call; the exit code it ended the program with, or -1 when it returned.
int ExitCodeOf(const std::function<void()>& call);

// n entries named E01, E02, ... (Description "Entry E01", ...) of type Lor Page.
std::vector<LorLib::Entry> NumberedEntries(int n);
// The Name NumberedEntries gives entry i.
std::string NumberedName(std::uint32_t i);

}  // namespace LorTest
