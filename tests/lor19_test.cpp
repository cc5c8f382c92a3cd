// Start-up and the option loop on the in-memory console: what a command line
// prints, how many browser runs it makes, and the exit code it ends with.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "core/app.h"
#include "core/lor19.h"
#include "db/dos.h"
#include "tests/support/database.h"
#include "tests/support/rig.h"
#include "tests/support/temp_dir.h"
#include "tui/console.h"
#include "tui/keys.h"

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
  LorTest::Rig rig(LorTest::WithArgs(args).Mouse());
  for (int i = 0; i < escapes; ++i) rig.backend.PushKey(27);
  Outcome o;
  rig.host.CaptureOutput(&o.out);
  o.code = rig.Start();
  o.browserRuns = rig.backend.fullScreenBegins;
  o.changesAllowed = rig.app.st.changesAllowed;
  o.scheme = rig.app.screen.colourScheme;
  o.fullScreenAtEnd = rig.con.FullScreen();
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
      // words that do not fit in the 128 characters of the line: nothing runs
      {{"-f", std::string(300, 'x'), "-s", "About"}, 1, "", 0},
      {{"-s", std::string(126, 'x')}, 1, "", 0},
      {{"-s", std::string(125, 'x')}, 0, NotFound(std::string(125, 'X')), 0},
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
  LorTest::Rig rig(LorTest::RigOptions().Mouse());
  Lor19::App& app = rig.app;
  std::string out;
  rig.host.CaptureOutput(&out);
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
  LorTest::RigOptions options = LorTest::WithArgs({"-i", "nosuch"}).Mouse();
  options.env = {{"PATH", "/usr/bin:/bin"}, {"VIEWER", "true %f"}};
  LorTest::Rig rig(options);
  rig.dir.Write("page.txt", "text\n");
  rig.Database("lor.ini", {LorTest::MakeEntry("page", "A page", "page.txt")});
  rig.backend.PushKeys({13, 27});  // Enter opens the page, Esc leaves the browser
  std::string out;
  rig.host.CaptureOutput(&out);
  EXPECT_EQ(Lor19::Start(rig.app), 0);
  EXPECT_TRUE(rig.backend.ScriptDone());
  EXPECT_EQ(rig.backend.fullScreenBegins, 2);  // the browser was rebuilt after the page
  EXPECT_EQ(out, NotFound("NOSUCH"));
}

// One shell argument is one search string, blanks included, and a hand-off
// saves it so: the resumed start replays the same strings, not their words.
class QuotedNames : public ::testing::Test {
 protected:
  void SetUp() override {
    using LorTest::MakeEntry;
    LorTest::WriteDatabase(drive / "lor.ini",
                           {MakeEntry("Entry Types", "One of each", "types.lor", LorLib::kTopic),
                            MakeEntry("Lor", "The word Lor", "lor.txt"),
                            MakeEntry("Missing Page", "No such file", "missing.txt"),
                            MakeEntry("Page", "The word Page", "page.txt")});
    LorTest::WriteDatabase(drive / "types.lor",
                           {MakeEntry("Lor Page", "A text page", "types.txt")});
    for (const char* page : {"lor.txt", "page.txt", "types.txt", "missing.txt"}) {
      drive.Write(page, "page\n");
    }
    const std::string logger =
        drive.Write("logargs", "#!/bin/sh\necho \"$*\" >> \"" + drive.path() + "/log\"\n");
    ::chmod(logger.c_str(), 0755);
    ::mkdir((drive / "tmp").c_str(), 0700);
  }

  struct Run {
    std::vector<std::string> commands;  // as handed over, or as run here
    std::string out;
    int code = -1;
    int browserRuns = 0;
  };

  // Starts the program with the words until it ends other than by a hand-off,
  // running nothing of what it hands over (the commands are compared).
  Run StartUntilDone(const std::vector<std::string>& args, bool temp) {
    std::map<std::string, std::string> env{
        {"PATH", "/usr/bin:/bin"}, {"VIEWER", "logargs %f %i"}, {"LANG", "C.UTF-8"}};
    if (temp) env["TEMP"] = drive / "tmp";
    Run run;
    for (int start = 0; start < 6; ++start) {
      LorTest::RigOptions options = LorTest::WithArgs(args).Drive(drive.path());
      options.env = env;
      LorTest::Rig rig(options);
      rig.backend.PushKey(Keys::kAltX);  // ends a browser run
      rig.host.CaptureOutput(&run.out);
      run.code = rig.Start();
      run.browserRuns += rig.backend.fullScreenBegins;
      if (run.code != 255) break;
      const std::string bat = drive.Read("tmp/lor.bat");
      run.commands.push_back(bat.substr(11, bat.size() - 13));  // line 2, without CR LF
    }
    if (drive.Exists("log")) {
      std::string log = drive.Read("log");
      for (std::size_t at = 0; at < log.size();) {
        const std::size_t lf = log.find('\n', at);
        // run here, the path word reached the program mapped: named as handed over
        std::string line = log.substr(at, lf - at);
        if (line.starts_with(drive.path() + "/")) line.replace(0, drive.path().size() + 1, "C:\\");
        run.commands.push_back("logargs " + line);
        at = lf + 1;
      }
    }
    std::remove((drive / "tmp/lor.hst").c_str());
    std::remove((drive / "log").c_str());
    return run;
  }

  LorTest::TempDir drive;
};

TEST_F(QuotedNames, OneArgumentIsOneSearchStringThroughAHandOffAndBack) {
  const std::string lorPage = "logargs C:\\types.txt A text page";
  const std::string lor = "logargs C:\\lor.txt The word Lor";
  struct Row {
    std::vector<std::string> args;
    std::vector<std::string> commands;
    std::string out;
    int browserRuns = 0;
  };
  const Row rows[] = {
      {{"Lor Page"}, {lorPage}, ""},
      {{"-s", "lor page", "Lor"}, {lorPage, lor}, ""},
      {{"Lor Page", "Page Lor"}, {lorPage}, NotFound("PAGE LOR")},
      {{"-f", "Missing Page"}, {}, "(Lor Page)     : Missing Page   -- No such file\n"},
      {{"-f", "Page Lor"}, {}, "No suitable entries found\n"},
      {{"-t", "Entry Types"}, {}, "", 1},
      {{"-t", "Entry"}, {}, "No such topic\n"},
  };
  for (bool temp : {true, false}) {
    for (const Row& r : rows) {
      const std::string what = ::testing::PrintToString(r.args) + (temp ? " with TEMP" : "");
      const Run run = StartUntilDone(r.args, temp);
      EXPECT_EQ(run.code, 0) << what;
      EXPECT_EQ(run.commands, r.commands) << what;
      EXPECT_EQ(run.out, r.out) << what;
      EXPECT_EQ(run.browserRuns, r.browserRuns) << what;
    }
  }
}

// The history file holds the strings as the argument line keeps them: each
// one word, so the count of words is the count of strings.
TEST_F(QuotedNames, TheHistoryFileSavesEachStringAsOneWord) {
  LorTest::RigOptions options =
      LorTest::WithArgs({"Lor Page", "Page Lor"}).Mouse().Drive(drive.path());
  options.env = {{"PATH", "/usr/bin:/bin"}, {"VIEWER", "logargs %f"}, {"TEMP", drive / "tmp"}};
  LorTest::Rig rig(options);
  std::string out;
  rig.host.CaptureOutput(&out);
  ASSERT_EQ(rig.Start(), 255);
  const std::string history = drive.Read("tmp/lor.hst");
  ASSERT_EQ(history.size(), 2714u);
  // the line is saved before it is upper-cased: the history holds it as typed
  EXPECT_EQ(std::string(history.c_str() + 2582), "Lor\x7FPage Page\x7FLor");
  EXPECT_EQ(history[2710], 2);  // the argument count
}

TEST(OptionLoop, HelpAndVersionEndWithExitCode0) {
  LorTest::TempDir drive;
  for (const std::string word : {"-h", "-H", "--help", "--HELP"}) {
    Outcome o = StartWith({word, "ignored"}, 0);
    EXPECT_EQ(o.code, 0) << word;
    EXPECT_TRUE(o.out.starts_with(kUsage + "\n  name, -s name  open every entry"))
        << word << ": " << o.out;
    // One line of meaning for each option, then where the catalogue is.
    for (const char* option : {"-e name ", "-f word ", "-k word ", "-t name ", "-i ", "-n ", "-v ",
                               "-?, /word ", "-h, --help ", "--version "}) {
      EXPECT_NE(o.out.find("\n  " + std::string(option)), std::string::npos) << option;
    }
    EXPECT_NE(o.out.find("\n\nThe catalogue: /"), std::string::npos) << word << ": " << o.out;
    EXPECT_NE(o.out.find("/lor.ini\n  the lor.ini in the directory LOR_HOME names"),
              std::string::npos)
        << word << ": " << o.out;
    EXPECT_NE(o.out.find("${XDG_DATA_HOME:-~/.local/share}/lor\n"), std::string::npos) << word;
  }
  for (const std::string word : {"--version", "--Version"}) {
    Outcome o = StartWith({word}, 0);
    EXPECT_EQ(o.code, 0) << word;
    EXPECT_EQ(o.out, "Lor 1.9.xx\n") << word;
  }
  // a name before them is still searched; -? and "/" keep exit code 1
  EXPECT_EQ(StartWith({"x", "--version"}, 0).out, NotFound("X") + "Lor 1.9.xx\n");
  EXPECT_EQ(StartWith({"-?", "--help"}, 0).code, 1);
  EXPECT_EQ(StartWith({"/help"}, 0).out, kUsage);
}

}  // namespace
