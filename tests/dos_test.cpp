// DOS services on the host: the path mapping on a real directory tree that
// stands for drive C:, the file name cuts, the environment, and the runner
// started on real programs.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "db/dos.h"
#include "tests/support/temp_dir.h"

namespace {

using LorTest::TempDir;

Dos::Host MakeHost(const TempDir& drive, std::map<std::string, std::string> env = {},
                   std::vector<std::string> args = {}) {
  return Dos::Host(drive.path(), "lor19", std::move(args), std::move(env));
}

class PathMapping : public ::testing::Test {
 protected:
  void SetUp() override {
    drive.Write("pages/Intro.txt", "intro");
    drive.Write("pages/README.markdown", "readme");
    drive.Write("pages/Installation.txt", "install");
    drive.Write("pages/Guide.txt", "upper");
    drive.Write("pages/guide.txt", "lower");
    drive.Write("pages/GUIDE.txt", "capitals");
    drive.Write("Docs/Sub/page.txt", "deep");
    drive.Write("tmp/lor.hst", "history");
  }
  TempDir drive;
};

TEST_F(PathMapping, DosNamesReachTheHostFiles) {
  Dos::Host host = MakeHost(drive);
  struct Row {
    std::string dos;
    std::optional<std::string> host;  // relative to drive C:, or absolute when it begins with "/"
  };
  const std::string tmp = drive / "tmp";
  const Row rows[] = {
      {"C:\\PAGES\\INTRO.TXT", "pages/Intro.txt"},
      {"C:\\PAGES\\README.MAR", "pages/README.markdown"},  // 8.3 form
      {"C:\\PAGES\\INSTALLA.TXT", "pages/Installation.txt"},
      {"c:/pages/intro.txt", "pages/Intro.txt"},
      {"C:\\\\PAGES\\\\\\INTRO.TXT", "pages/Intro.txt"},  // repeated separators
      {"C:\\PAGES\\.\\INTRO.TXT", "pages/Intro.txt"},
      {"C:PAGES\\INTRO.TXT", "pages/Intro.txt"},
      // exact beats ignoring case
      {"C:\\pages\\guide.txt", "pages/guide.txt"},
      {"C:\\pages\\GUIDE.txt", "pages/GUIDE.txt"},
      // no exact match: the first candidate in byte order ("GUIDE" < "Guide" < "guide")
      {"C:\\PAGES\\GUIDE.TXT", "pages/GUIDE.txt"},
      {"C:\\PAGES\\Guide.Txt", "pages/GUIDE.txt"},
      // a missing last name is kept as written, its directories matched
      {"C:\\DOCS\\SUB\\NEW.TXT", "Docs/Sub/NEW.TXT"},
      {"C:\\DOCS\\NEWDIR\\Page.TXT", "Docs/NEWDIR/Page.TXT"},
      // ".." is text and never climbs above drive C:
      {"C:\\..\\..\\etc", "etc"},
      {"C:\\PAGES\\..\\..\\..\\PAGES\\INTRO.TXT", "pages/Intro.txt"},
      {"C:\\DOCS\\SUB\\..\\SUB\\PAGE.TXT", "Docs/Sub/page.txt"},
      {"C:", ""},
      {"C:\\", ""},
      // other drives name nothing
      {"D:\\PAGES\\INTRO.TXT", std::nullopt},
      {"a:x", std::nullopt},
      // host paths stay host paths, matched the same way
      {"/usr/share", "/usr/share"},
      {tmp + "\\Lor.hst", tmp + "/lor.hst"},
      {tmp + "\\lor.hst", tmp + "/lor.hst"},
  };
  for (const Row& r : rows) {
    std::optional<std::string> want;
    if (r.host) {
      want =
          r.host->starts_with('/') ? *r.host : (r.host->empty() ? drive.path() : drive / *r.host);
    }
    EXPECT_EQ(host.MapPath(r.dos), want) << "DOS path " << r.dos;
  }
}

// Drive M: is the machine's documents catalogue in use: nothing until the
// host is given one, then mapped as drive C: is, ".." never above its root.
TEST_F(PathMapping, DriveMNamesTheMachineCatalogueInUse) {
  Dos::Host host = MakeHost(drive);
  EXPECT_EQ(host.MapPath("M:\\PAGES\\INTRO.TXT"), std::nullopt);
  host.UseMachineDir(drive / "Docs");
  struct Row {
    const char* dos;
    std::optional<std::string> host;
  };
  const Row rows[] = {
      {"M:\\SUB\\PAGE.TXT", "Docs/Sub/page.txt"},
      {"m:sub/page.txt", "Docs/Sub/page.txt"},
      {"M:\\..\\..\\pages\\intro.txt", "Docs/pages/intro.txt"},
      {"M:", "Docs"},
      {"C:\\PAGES\\INTRO.TXT", "pages/Intro.txt"},
      {"D:\\PAGES\\INTRO.TXT", std::nullopt},
  };
  for (const Row& r : rows) {
    std::optional<std::string> want;
    if (r.host) want = drive / *r.host;
    EXPECT_EQ(host.MapPath(r.dos), want) << "DOS path " << r.dos;
  }
}

TEST_F(PathMapping, CaseVariantsPickTheSameFileEveryTime) {
  Dos::Host host = MakeHost(drive);
  const auto first = host.MapPath("C:\\PAGES\\gUiDe.TxT");
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(host.MapPath("C:\\PAGES\\gUiDe.TxT"), first);
    EXPECT_EQ(Dos::MatchComponent(drive / "pages", "guidE.TXT"), "GUIDE.txt");
  }
  // the runner sees the same file as the file layer
  EXPECT_EQ(first, drive / "pages/GUIDE.txt");
}

TEST_F(PathMapping, RelativePathsStartAtTheCurrentDirectory) {
  std::string saved = std::filesystem::current_path().string();
  ASSERT_EQ(::chdir((drive / "pages").c_str()), 0);
  Dos::Host host = MakeHost(drive);
  auto intro = host.MapPath("INTRO.TXT");
  auto up = host.MapPath("..\\DOCS\\SUB\\PAGE.TXT");
  ASSERT_EQ(::chdir(saved.c_str()), 0);
  EXPECT_EQ(intro, drive / "pages/Intro.txt");
  EXPECT_EQ(up, drive / "Docs/Sub/page.txt");
}

TEST_F(PathMapping, FindFirstSeesEveryKindOfEntryAndDosWildcards) {
  drive.Write("pages/.hidden", "");
  Dos::Host host = MakeHost(drive);
  struct Row {
    std::string pattern;
    bool found;
  };
  const Row rows[] = {
      {"C:\\PAGES\\INTRO.TXT", true},  {"C:\\PAGES", true},  // a directory counts
      {"C:\\PAGES\\.HIDDEN", true},    {"C:\\PAGES\\MISSING.TXT", false},
      {"C:\\NODIR\\INTRO.TXT", false}, {"D:\\PAGES", false},
      {"C:\\PAGES\\*.TXT", true},      {"C:\\PAGES\\*.MAR", true},  // by the 8.3 form
      {"C:\\PAGES\\*.XYZ", false},     {"C:\\PAGES\\INTR?.TXT", true},
      {"C:\\PAGES\\INT?.TXT", false},  {"C:\\DOCS\\SUB\\*.*", true},
      {"C:\\PAGES\\", false},
  };
  for (const Row& r : rows) EXPECT_EQ(host.FindFirst(r.pattern), r.found) << r.pattern;
}

TEST(SplitFileName, DosCutsAndBothSeparators) {
  struct Row {
    std::string name, drive, directory, base, extension;
  };
  const Row rows[] = {
      {"c:\\docs\\ls.txt", "C:", "\\docs\\", "ls", ".txt"},
      {"ls", "", "", "ls", ""},
      {"a.tar.gz", "", "", "a", ".tar"},
      {"C:\\PAGES\\VERYLONGNAME.MARKDOWN", "C:", "\\PAGES\\", "VERYLONG", ".MAR"},
      {"/usr/share/doc/x.html", "", "/usr/share/doc/", "x", ".htm"},
      {"a/b\\c.d", "", "a/b\\", "c", ".d"},
      {"c:x", "C:", "", "x", ""},
      {"docs\\", "", "docs\\", "", ""},
      {"1:x", "", "", "1:x", ""},
      {"C:\\" + std::string(70, 'd') + "\\x.y", "C:", "\\" + std::string(63, 'd'), "x", ".y"},
  };
  for (const Row& r : rows) {
    Dos::FileNameParts parts;
    parts.name.Assign("junk");
    Dos::SplitFileName(r.name, parts);
    EXPECT_EQ(parts.drive.View(), r.drive) << r.name;
    EXPECT_EQ(parts.directory.View(), r.directory) << r.name;
    EXPECT_EQ(parts.name.View(), r.base) << r.name;
    EXPECT_EQ(parts.extension.View(), r.extension) << r.name;
  }
}

// Where drive C: is: LOR_HOME, else the executable's directory when its
// lor.ini may be written, else the user's own catalogue under the XDG data
// directory.
TEST(DriveC, ChosenByLorHomeThenAWritableLorIniThenTheUsersOwn) {
  TempDir build, installed, readOnly, home;
  build.Write("lor.ini", "");
  installed.Write("catalog/x.lor", "");  // a catalogue with no lor.ini
  readOnly.Write("lor.ini", "");
  ::chmod((readOnly / "lor.ini").c_str(), 0444);
  readOnly.Write("dir/lor.ini/x", "");  // a directory named lor.ini
  const std::string cwd = std::filesystem::current_path().string();
  using S = Dos::DriveCSource;
  using V = std::optional<std::string>;
  struct Row {
    const char* what;
    std::string programDir;
    V lorHome, xdg, homeVar;
    std::string directory;
    S source;
  };
  const Row rows[] = {
      {"LOR_HOME wins over a writable lor.ini", build.path(), home.path() + "/cat/", V(), V(),
       home.path() + "/cat", S::kLorHome},
      {"a relative LOR_HOME is taken from the current directory", build.path(), V("mycat"), V(),
       V(), cwd + "/mycat", S::kLorHome},
      {"an empty LOR_HOME is no LOR_HOME", build.path(), V(""), V(), home.path(), build.path(),
       S::kBesideProgram},
      {"a writable lor.ini beside the program", build.path(), V(), V(), home.path(), build.path(),
       S::kBesideProgram},
      {"no lor.ini: the user's own, under HOME", installed.path(), V(), V(), home.path(),
       home.path() + "/.local/share/lor", S::kUserCatalogue},
      {"a lor.ini no one may write: the user's own", readOnly.path(), V(), V(), home.path(),
       home.path() + "/.local/share/lor", S::kUserCatalogue},
      {"a directory named lor.ini is no catalogue", readOnly.path() + "/dir", V(), V(), home.path(),
       home.path() + "/.local/share/lor", S::kUserCatalogue},
      {"XDG_DATA_HOME", installed.path(), V(), V(home.path() + "/data/"), home.path(),
       home.path() + "/data/lor", S::kUserCatalogue},
      {"a relative XDG_DATA_HOME is ignored", installed.path(), V(), V("data"), home.path(),
       home.path() + "/.local/share/lor", S::kUserCatalogue},
  };
  for (const Row& r : rows) {
    Dos::DriveCChoice choice = Dos::ChooseDriveC(r.programDir, r.lorHome, r.xdg, r.homeVar);
    EXPECT_EQ(choice.directory, r.directory) << r.what;
    EXPECT_EQ(choice.source, r.source) << r.what;
  }
}

TEST(HostEnvironment, NamesMatchExactlyAndValuesAreCut) {
  TempDir drive;
  Dos::Host host = MakeHost(drive, {{"windir", "C:\\WINDOWS"}, {"TEMP", "/tmp"}});
  PasFun::Str<128> value("unchanged");
  EXPECT_FALSE(host.GetEnvValue("WINDIR", value));
  EXPECT_EQ(value.View(), "unchanged");
  EXPECT_FALSE(host.GetEnvValue("temp", value));
  EXPECT_TRUE(host.GetEnvValue("windir", value));
  EXPECT_EQ(value.View(), "C:\\WINDOWS");
  PasFun::Str<3> shortValue;
  EXPECT_TRUE(host.GetEnvValue("TEMP", shortValue));
  EXPECT_EQ(shortValue.View(), "/tm");
}

TEST(HostArguments, OneArgumentIsOneWordInCodePage437CutAt128) {
  TempDir drive;
  struct Row {
    std::vector<std::string> args;
    std::string line;
    std::string locale = "C.UTF-8";
  };
  const Row rows[] = {
      {{}, ""},
      {{"-s", "ls"}, "-s ls"},
      {{"  lead", "x"}, "lead x"},
      {{std::string(100, 'a'), std::string(100, 'b')},
       std::string(100, 'a') + " " + std::string(27, 'b')},
      // the shell's words stay words: inner blanks kept, outer ones dropped
      {{"Lor Page"}, "Lor\x7FPage"},
      {{"-t", " Entry  Types "}, "-t Entry\x7F\x7FTypes"},
      {{"a", "", "   ", "b"}, "a b"},
      // UTF-8 in, code page 437 out; what code page 437 lacks is "?"
      {{"-f", "café"}, "-f caf\x82"},
      {{"½€😀"}, "\xab??"},
      {{"\xff\xc3", "x\x1by", "\t", "⌂"}, "?? x?y ? ?"},  // bad bytes, controls, 127's glyph
      {{"☺▼"}, "\x01\x1f"},  // the control codes' glyphs are their bytes
      // a locale that is not UTF-8 reads plain ASCII
      {{"café", "x"}, "caf?? x", "C"},
      {{"café"}, "caf??", ""},
  };
  for (const Row& r : rows) {
    Dos::Host host = MakeHost(drive, {{"LANG", r.locale}}, r.args);
    PasFun::Str<128> line("junk");
    host.GetArguments(line);
    EXPECT_EQ(line.View(), r.line)
        << r.locale << ", arguments: " << ::testing::PrintToString(r.args);
  }
  PasFun::Str<16> path;
  MakeHost(drive).GetProgramPath(path);
  EXPECT_EQ(path.View(), "C:\\lor19");
}

// The runner: a logging script in drive C: writes each argument it gets on a
// line of its own, so a test sees exactly the words that reached it.
class Runner : public ::testing::Test {
 protected:
  void SetUp() override {
    Script("logargs", "for a in \"$@\"; do printf '[%s]\\n' \"$a\" >> \"${0%/*}/log\"; done\n");
    Script("ls", "printf 'drive C ls\\n' >> \"${0%/*}/log\"\n");
    Script("fails", "exit 3\n");
    drive.Write("notrunnable", "#!/bin/sh\n");
    drive.Write("badinterp", "#!/nonexistent/interpreter\n");
    ::chmod((drive / "badinterp").c_str(), 0755);
    drive.Write("pages/Intro.txt", "intro");
    drive.Write("victim", "still here");
  }
  void Script(const std::string& name, const std::string& body) {
    drive.Write(name, "#!/bin/sh\n" + body);
    ::chmod((drive / name).c_str(), 0755);
  }
  std::string TakeLog() {
    std::string log = drive.Read("log");
    std::filesystem::remove(drive / "log");
    return log;
  }
  Dos::Host Host() { return MakeHost(drive, {{"PATH", "/usr/bin:/bin"}}); }

  TempDir drive;
};

TEST_F(Runner, WordsReachTheProgramAsPlainWords) {
  Dos::Host host = Host();
  struct Row {
    std::string command;
    std::string log;
  };
  const Row rows[] = {
      {"logargs a ; rm victim", "[a]\n[;]\n[rm]\n[victim]\n"},
      {"logargs $(id) `id` $HOME", "[$(id)]\n[`id`]\n[$HOME]\n"},
      {"logargs x|rm victim", "[x|rm]\n[victim]\n"},
      {"logargs > victim", "[>]\n[victim]\n"},
      {"logargs 'a b' \"c\"", "['a]\n[b']\n[\"c\"]\n"},
      {"  LOGARGS   spaced    words ", "[spaced]\n[words]\n"},
      // path words are mapped; a new name keeps its spelling under matched directories
      {"logargs C:\\PAGES\\INTRO.TXT C:\\PAGES\\NEW.TXT -e",
       "[" + drive / "pages/Intro.txt" + "]\n[" + drive / "pages/NEW.TXT" + "]\n[-e]\n"},
      {"LS", "drive C ls\n"},  // drive C: wins over PATH
  };
  for (const Row& r : rows) {
    const Dos::RunResult run = host.RunWords(r.command);
    EXPECT_TRUE(run.started) << r.command;
    EXPECT_EQ(run.exitCode, 0) << r.command;
    EXPECT_EQ(run.Outcome(), "") << r.command;
    EXPECT_EQ(TakeLog(), r.log) << r.command;
    EXPECT_EQ(drive.Read("victim"), "still here") << r.command;
    EXPECT_FALSE(drive.Exists("rm")) << r.command;
  }
}

TEST_F(Runner, ProgramsAreFoundIgnoringCaseInDriveCThenOnPath) {
  Dos::Host host = Host();
  struct Row {
    std::string word;
    std::optional<std::string> program;
  };
  const Row rows[] = {
      {"LESS", "/usr/bin/less"},
      {"less", "/usr/bin/less"},
      {"LS", drive / "ls"},
      {"C:\\LOGARGS", drive / "logargs"},
      {"/usr/bin/less", "/usr/bin/less"},
      {"NOTRUNNABLE", std::nullopt},  // no execute permission
      {"PAGES", std::nullopt},        // a directory
      {"NOSUCHPROGRAM", std::nullopt},
      {"D:\\LESS", std::nullopt},
  };
  for (const Row& r : rows) EXPECT_EQ(host.FindProgram(r.word), r.program) << r.word;
}

// A bare name is looked for in drive C:, then beside the executable, then on
// PATH: a catalogue's own program wins over the installed one, which wins over
// the system's.
TEST(RunnerPlaces, DriveCThenTheProgramsDirectoryThenPath) {
  TempDir catalogue, installed, bin;
  auto script = [](const TempDir& dir, const std::string& name) {
    dir.Write(name, "#!/bin/sh\n");
    ::chmod((dir / name).c_str(), 0755);
  };
  script(catalogue, "mine");
  script(catalogue, "Both");
  script(installed, "both");
  script(installed, "read");
  script(installed, "everywhere");
  script(bin, "EVERYWHERE");
  script(bin, "onpath");
  script(bin, "read");
  script(catalogue, "Everywhere");
  Dos::Host host(catalogue.path(), installed.path(), "lor19", {},
                 {{"PATH", bin.path() + ":/usr/bin"}}, Dos::DriveCSource::kUserCatalogue);
  struct Row {
    std::string word;
    std::optional<std::string> program;
  };
  const Row rows[] = {
      {"MINE", catalogue / "mine"},
      {"both", catalogue / "Both"},  // drive C: first, ignoring case
      {"READ", installed / "read"},  // beside the executable, before PATH
      {"everywhere", catalogue / "Everywhere"},
      {"OnPath", bin / "onpath"},
      {"less", "/usr/bin/less"},
      {"nowhere", std::nullopt},
  };
  for (const Row& r : rows) EXPECT_EQ(host.FindProgram(r.word), r.program) << r.word;

  // Neither drive C: nor the executable's directory has it: PATH's.
  std::filesystem::remove(catalogue / "Everywhere");
  std::filesystem::remove(installed / "everywhere");
  EXPECT_EQ(host.FindProgram("everywhere"), bin / "EVERYWHERE");
}

// The runner says nothing itself: its caller shows the reason where the user
// looks (the message box, standard error).
TEST_F(Runner, AProgramThatCannotStartGivesItsReasonAndSaysNothing) {
  Dos::Host host = Host();
  struct Row {
    std::string command;
    std::string reason;
  };
  const Row rows[] = {
      {"NOSUCHPROGRAM x", "Cannot run NOSUCHPROGRAM: not found"},
      {"notrunnable", "Cannot run notrunnable: not found"},  // no execute permission
      // a path names one file: that it cannot run is the reason, not a search
      {"C:\\NOTRUNNABLE x", "Cannot run C:\\NOTRUNNABLE: Permission denied"},
      {"C:\\PAGES x", "Cannot run C:\\PAGES: Is a directory"},
      {"C:\\NOSUCH\\READ x", "Cannot run C:\\NOSUCH\\READ: not found"},
      {"badinterp x", "Cannot run badinterp: No such file or directory"},
      {"", "Cannot run an empty command"},
      {"   ", "Cannot run an empty command"},
  };
  for (const Row& r : rows) {
    ::testing::internal::CaptureStderr();
    const Dos::RunResult run = host.RunWords(r.command);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << r.command;
    EXPECT_FALSE(run.started) << r.command;
    EXPECT_EQ(run.reason, r.reason) << r.command;
    EXPECT_EQ(run.Outcome(), r.reason) << r.command;
  }
}

TEST_F(Runner, ExitCodesComeBackAndCommandLinesAreCutAt125) {
  Script("killed", "kill -TERM $$\n");
  Dos::Host host = Host();
  struct Row {
    std::string command;
    int exitCode;
    std::string outcome;
  };
  const Row rows[] = {
      {"FAILS", 3, "Command ended with exit code 3"},
      {"killed", 128 + 15, "Command ended with exit code 143"},  // as a shell reports a signal
      {"ls", 0, ""},
  };
  for (const Row& r : rows) {
    const Dos::RunResult run = host.RunCommandLine(r.command);
    EXPECT_TRUE(run.started) << r.command;
    EXPECT_EQ(run.exitCode, r.exitCode) << r.command;
    EXPECT_EQ(run.Outcome(), r.outcome) << r.command;
  }
  TakeLog();

  // "logargs " is 8 characters, so 117 of the long word reach the program.
  EXPECT_TRUE(host.RunCommandLine("logargs " + std::string(200, 'w')).started);
  EXPECT_EQ(TakeLog(), "[" + std::string(117, 'w') + "]\n");
}

// The command line is DOS text; the program gets its words in the locale's
// character set, the control codes of a catalogue text as their glyphs.
TEST_F(Runner, WordsReachTheProgramInTheLocalesCharacterSet) {
  struct Row {
    std::string locale;
    std::string command;
    std::string log;
  };
  const Row rows[] = {
      {"C.UTF-8", "logargs Caf\x82 \x1b]0;X\x07", "[Café]\n[←]0;X•]\n"},
      {"en_GB.UTF-8", "logargs \xc9\xcd\xbb", "[╔═╗]\n"},
      {"C", "logargs Caf\x82 \x1b]0;X\x07", "[Caf?]\n[?]0;X?]\n"},
      {"", "logargs plain", "[plain]\n"},
  };
  for (const Row& r : rows) {
    Dos::Host host = MakeHost(drive, {{"PATH", "/usr/bin:/bin"}, {"LANG", r.locale}});
    EXPECT_TRUE(host.RunWords(r.command).started) << r.locale << ": " << r.command;
    EXPECT_EQ(TakeLog(), r.log) << r.locale << ": " << r.command;
  }
}

// A File with characters beyond ASCII: the file the file layer finds (or
// would create) is the file the program gets, whichever way the name is kept
// in the catalogue. The code page 437 name reaches the host's UTF-8 name, as
// a UTF-8 screen shows it, in any locale; bytes stored as they are on the
// host reach that name too; a name that matches nothing is created in the
// locale's form.
TEST_F(Runner, NamesBeyondAsciiReachTheFileTheFileLayerFinds) {
  drive.Write("pages/caf\u00e9.txt", "utf-8 name");
  drive.Write("pages/raw\x82.txt", "code page 437 byte on the host");
  struct Row {
    std::string locale;
    std::string dos;   // the File as the catalogue holds it
    std::string host;  // relative to drive C:
  };
  const Row rows[] = {
      {"C.UTF-8", "C:\\PAGES\\CAF\x82.TXT", "pages/caf\u00e9.txt"},
      {"C.UTF-8", "C:\\pages\\caf\xc3\xa9.txt", "pages/caf\u00e9.txt"},
      {"C.UTF-8", "C:\\PAGES\\RAW\x82.TXT", "pages/raw\x82.txt"},
      {"C.UTF-8", "C:\\PAGES\\NEU\x82.TXT", "pages/NEU\u00e9.TXT"},
      {"C", "C:\\pages\\caf\xc3\xa9.txt", "pages/caf\u00e9.txt"},
      // a catalogue made in a UTF-8 locale still reads in another
      {"C", "C:\\PAGES\\CAF\x82.TXT", "pages/caf\u00e9.txt"},
      {"C", "C:\\PAGES\\RAW\x82.TXT", "pages/raw\x82.txt"},
      {"C", "C:\\PAGES\\NEU\x82.TXT", "pages/NEU\x82.TXT"},
  };
  for (const Row& r : rows) {
    Dos::Host host = MakeHost(drive, {{"PATH", "/usr/bin:/bin"}, {"LANG", r.locale}});
    EXPECT_EQ(host.MapPath(r.dos), drive / r.host) << r.locale << ": " << r.dos;
    EXPECT_TRUE(host.RunWords("logargs " + r.dos).started) << r.locale << ": " << r.dos;
    EXPECT_EQ(TakeLog(), "[" + drive / r.host + "]\n") << r.locale << ": " << r.dos;
  }
}

// lor --run hands words over as the runner gave them to the expansion script:
// host text, one word each, blanks included; path words are still mapped.
TEST_F(Runner, HostWordsAreRunAsTheyAre) {
  Dos::Host host = MakeHost(drive, {{"PATH", "/usr/bin:/bin"}, {"LANG", "C.UTF-8"}});
  const Dos::RunResult run = host.RunHostWords({"LOGARGS", "a b", "café", "C:\\PAGES\\INTRO.TXT"});
  EXPECT_TRUE(run.started);
  EXPECT_EQ(TakeLog(), "[a b]\n[café]\n[" + drive / "pages/Intro.txt" + "]\n");
  EXPECT_EQ(host.RunHostWords({"nosuch\u00e9"}).reason, "Cannot run nosuch\x82: not found");
  EXPECT_EQ(host.RunHostWords({}).reason, "Cannot run an empty command");
}

}  // namespace
