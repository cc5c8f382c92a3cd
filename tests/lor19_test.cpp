// Start-up and the option loop on the in-memory console: what a command line
// prints, how many browser runs it makes, and the exit code it ends with.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/app.h"
#include "core/lor19.h"
#include "db/dos.h"
#include "tests/support/database.h"
#include "tests/support/temp_dir.h"
#include "tui/console.h"
#include "tui/memory_console.h"

namespace {

const std::string kUsage =
    "Usage  lor    [name    ...]\n"
    "       lor -e [name    ...]\n"
    "       lor -f [name    ...]\n"
    "       lor -k [keyword ...]\n"
    "       lor -s [name    ...]\n"
    "       lor -t [name    ...]\n"
    "       lor -i          ...\n"
    "       lor -n          ...\n"
    "       lor -v          ...\n";

struct Outcome {
  int code = -1;
  std::string out;
  int browserRuns = 0;
  bool changesAllowed = true;
  Lor19::ColourScheme scheme = Lor19::ColourScheme::kDefault;
  bool fullScreenAtEnd = false;
};

// One start of the program with these words on an empty drive C: (no lor.ini,
// so every search finds nothing). Each browser run is left with one Esc.
Outcome StartWith(const std::vector<std::string>& args, int escapes) {
  LorTest::TempDir drive;
  Tui::MemoryBackend backend;
  for (int i = 0; i < escapes; ++i) backend.PushKey(27);
  Tui::Console con(backend);
  Dos::Host host(drive.path(), "lor19", args, {});
  Outcome o;
  host.CaptureOutput(&o.out);
  Lor19::App app(con, host);
  try {
    o.code = Lor19::Start(app);
  } catch (const Dos::ProgramExit& end) {
    o.code = end.code;
  }
  o.browserRuns = backend.fullScreenBegins;
  o.changesAllowed = app.st.changesAllowed;
  o.scheme = app.st.colourScheme;
  o.fullScreenAtEnd = con.FullScreen();
  return o;
}

std::string NotFound(const std::string& word) {
  return "No entry matching " + word + " found\n";
}

TEST(OptionLoop, CommandLinesGiveTheirOutputRunsAndExitCodes) {
  using Lor19::ColourScheme;
  struct Row {
    std::vector<std::string> args;
    int code;
    std::string out;
    int browserRuns;
    bool changesAllowed = true;
    ColourScheme scheme = ColourScheme::kDefault;
  };
  const Row rows[] = {
      {{"-?"}, 1, kUsage, 0},
      {{"/x"}, 1, kUsage, 0},
      {{"/"}, 1, kUsage, 0},
      {{"/?", "name"}, 1, kUsage, 0},
      // a name before the usage word is still searched; words after it are not
      {{"name", "-?", "other"}, 1, NotFound("NAME") + kUsage, 0},
      // options are matched whole: -fx is a bare name
      {{"-fx"}, 0, NotFound("-FX"), 0},
      {{"-s", "abc"}, 0, NotFound("ABC"), 0},
      {{"-E", "abc"}, 0, NotFound("ABC"), 0},
      {{"-k", "word"}, 0, NotFound("WORD"), 0},
      {{"-f", "word"}, 0, "No suitable entries found\n", 0},
      {{"-t", "word"}, 0, "No such topic\n", 0},
      {{"a", "b"}, 0, NotFound("A") + NotFound("B"), 0},
      // the word after an option is its search string, even an option word
      {{"-s", "-?"}, 0, NotFound("-?"), 0},
      {{"-f", "-s", "x"}, 0, "No suitable entries found\n" + NotFound("X"), 0},
      // browser runs
      {{}, 0, "", 1},
      {{"-i"}, 0, "", 1},
      {{"-v"}, 0, "", 1, false},
      {{"-v", "-i"}, 0, "", 1, false},
      {{"-v", "x"}, 0, NotFound("X"), 0, false},
      {{"-n", "x"}, 0, NotFound("X"), 1, true, ColourScheme::kAlternative},
      {{"-n", "-i"}, 0, "", 2, true, ColourScheme::kDefault},
  };
  for (const Row& r : rows) {
    const std::string words = ::testing::PrintToString(r.args);
    Outcome o = StartWith(r.args, r.browserRuns);
    EXPECT_EQ(o.code, r.code) << words;
    EXPECT_EQ(o.out, r.out) << words;
    EXPECT_EQ(o.browserRuns, r.browserRuns) << words;
    EXPECT_EQ(o.changesAllowed, r.changesAllowed) << words;
    EXPECT_EQ(o.scheme, r.scheme) << words;
    // between and after browser runs the terminal is a plain text stream
    EXPECT_FALSE(o.fullScreenAtEnd) << words;
  }
}

TEST(OptionLoop, CountsOffTheOptionAndItsStringAndSavesTheRestOfTheLine) {
  LorTest::TempDir drive;
  Tui::MemoryBackend backend;
  Tui::Console con(backend);
  Dos::Host host(drive.path(), "lor19", {}, {});
  std::string out;
  host.CaptureOutput(&out);
  Lor19::App app(con, host);
  // A line whose count says only the first option is left: the loop stops
  // there, with the line after that option saved for a hand-off.
  app.st.argumentLine.Assign("-S ONE TWO");
  app.st.argumentCount = 2;
  EXPECT_EQ(Lor19::OptionLoop(app), 0);
  EXPECT_EQ(out, NotFound("ONE"));
  EXPECT_EQ(app.st.argumentCount, 0);
  EXPECT_EQ(app.st.savedArgumentLine.View(), "TWO");
}

// A page viewed in a browser run of -I sets the found flag (the command ran
// directly); the search after the run still reports that nothing matched.
TEST(OptionLoop, ASearchAfterABrowserRunThatOpenedAPageStillSaysNothingMatched) {
  LorTest::TempDir drive;
  drive.Write("page.txt", "text\n");
  LorTest::WriteDatabase(drive / "lor.ini", {LorTest::MakeEntry("page", "A page", "page.txt")});
  Tui::MemoryBackend backend;
  backend.PushKeys({13, 27});  // Enter opens the page, Esc leaves the browser
  Tui::Console con(backend);
  Dos::Host host(drive.path(), "lor19", {"-i", "nosuch"},
                 {{"PATH", "/usr/bin:/bin"}, {"VIEWER", "true %f"}});
  std::string out;
  host.CaptureOutput(&out);
  Lor19::App app(con, host);
  EXPECT_EQ(Lor19::Start(app), 0);
  EXPECT_TRUE(backend.ScriptDone());
  EXPECT_EQ(backend.fullScreenBegins, 2);  // the browser was rebuilt after the page
  EXPECT_EQ(out, NotFound("NOSUCH"));
}

}  // namespace
