// The command-line searches on a real catalogue tree of three levels: the walk
// order, the listing lines and not-found messages, opening what matches (run
// at once, or handed off and resumed from the history file), the deepest
// level, a walk started deeper down, the search for a topic, and topics that
// lead back to their own database or an ancestor's.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/app.h"
#include "core/lor19.h"
#include "core/settings.h"
#include "db/dos.h"
#include "entries/search.h"
#include "tests/support/database.h"
#include "tests/support/rig.h"
#include "tests/support/temp_dir.h"
#include "tui/console.h"
#include "tui/keys.h"

namespace {

using LorTest::MakeEntry;
using LorTest::TempDir;

TEST(SearchMatch, CaseBlindForAsciiLettersOnly) {
  struct Row {
    const char* a;
    const char* b;
    bool contains;  // ContainsText(a, b)
    bool same;      // SameName(a, b)
  };
  const Row rows[] = {
      {"ls", "LS", true, true},
      {"LS", "ls in apps", true, false},
      {"", "anything", true, false},
      {"", "", true, true},
      {"ls", "l", false, false},
      {"\xe9t\xe9", "\xc9T\xc9", false, false},  // Latin-1 letters compare exactly
      {"a*", "abc", false, false},               // no wildcards
      {"a*", "xA*y", true, false},
      {"read me", "READ ME", true, true},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(Entries::ContainsText(row.a, row.b), row.contains)
        << "ContainsText('" << row.a << "', '" << row.b << "')";
    EXPECT_EQ(Entries::SameName(row.a, row.b), row.same)
        << "SameName('" << row.a << "', '" << row.b << "')";
  }
}

// Drive C: with the catalogue
//
//   lor.ini         Apps (topic apps.lor), Intro, ls, Misc (topic misc\misc.lor)
//   apps.lor        edit (program), ls, Tools (topic tools.lor)
//   tools.lor       ls, zap (type 7)
//   misc\misc.lor   Gone (file missing), ls (type 9, file missing), Tools (no database)
class Search : public ::testing::Test {
 protected:
  void SetUp() override {
    LorTest::WriteDatabase(drive / "lor.ini",
                           {MakeEntry("Apps", "Applications", "apps.lor", LorLib::kTopic),
                            MakeEntry("Intro", "Getting started", "intro.txt"),
                            MakeEntry("ls", "List files", "ls.txt"),
                            MakeEntry("Misc", "Odds and ends", "misc\\misc.lor", LorLib::kTopic)});
    LorTest::WriteDatabase(drive / "apps.lor",
                           {MakeEntry("edit", "Text editor", "edit.sh", LorLib::kProgram),
                            MakeEntry("ls", "ls in apps", "pages\\ls-apps.txt"),
                            MakeEntry("Tools", "Tool box", "tools.lor", LorLib::kTopic)});
    LorTest::WriteDatabase(drive / "tools.lor", {MakeEntry("ls", "ls in tools", "ls3.txt"),
                                                 MakeEntry("zap", "Zapper", "zap.txt", 7)});
    LorTest::WriteDatabase(drive / "misc/misc.lor",
                           {MakeEntry("Gone", "Gone away", "missing.txt"),
                            MakeEntry("ls", "Strange ls", "nofile.txt", 9),
                            MakeEntry("Tools", "More tools", "tools2.lor", LorLib::kTopic)});
    for (const char* page : {"intro.txt", "ls.txt", "pages/ls-apps.txt", "ls3.txt", "zap.txt"}) {
      drive.Write(page, "page\n");
    }
    Logger("logargs");
    Logger("edit.sh");
  }

  // A program on drive C: that writes its name and arguments as one line into log.
  void Logger(const std::string& name) {
    std::string path =
        drive.Write(name, "#!/bin/sh\necho \"" + name + " $*\" >> \"" + drive.path() + "/log\"\n");
    ::chmod(path.c_str(), 0755);
  }

  // One start: a fresh program state read from the environment (and from a
  // history file, when TEMP names one).
  void Start() {
    std::map<std::string, std::string> env = environment;
    env.emplace("PATH", "/usr/bin:/bin");
    env.emplace("VIEWER", "logargs %f %i");
    env.emplace("EDITOR", "logargs edit %f");
    rig.reset();
    rig = std::make_unique<LorTest::Rig>(LorTest::WithEnv(std::move(env)).Drive(drive.path()));
    rig->host.CaptureOutput(&out);
    app = &rig->app;
    Lor19::LoadSettings(*app);
  }

  // Searches, and returns the exit code a hand-off ended the program with (-1: none).
  int Run(int mode, std::string_view string) {
    return LorTest::ExitCodeOf([&] { Entries::SearchEntries(*app, mode, Lor19::Text128(string)); });
  }

  std::string Log() const { return drive.Exists("log") ? drive.Read("log") : ""; }
  std::string Host(std::string_view relative) const { return drive / relative; }

  static std::string Line(const char* label, std::string name, const char* description) {
    name.resize(15, ' ');
    return std::string(label) + " : " + name + "-- " + description + "\n";
  }

  TempDir drive;
  std::map<std::string, std::string> environment;
  std::string out;
  std::unique_ptr<LorTest::Rig> rig;
  Lor19::App* app = nullptr;
};

TEST_F(Search, ListingsFollowTheWalkDepthFirst) {
  struct Row {
    int mode;
    const char* string;
    std::string listing;
  };
  const Row rows[] = {
      {Entries::kByKeyword, "LS",
       Line("(Lor Page)    ", "ls", "ls in apps") + Line("(Topic)       ", "Tools", "Tool box") +
           Line("(Lor Page)    ", "ls", "ls in tools") +
           Line("(Lor Page)    ", "ls", "List files") + Line("(Unknown)     ", "ls", "Strange ls") +
           Line("(Topic)       ", "Tools", "More tools")},
      // topics are listed and still walked into
      {Entries::kByKeyword, "o",
       Line("(Topic)       ", "Tools", "Tool box") +
           Line("(Lor Page)    ", "Intro", "Getting started") +
           Line("(Lor Page)    ", "Gone", "Gone away") +
           Line("(Topic)       ", "Tools", "More tools")},
      {Entries::kByDescription, "LS IN",
       Line("(Lor Page)    ", "ls", "ls in apps") + Line("(Lor Page)    ", "ls", "ls in tools")},
      {Entries::kByKeyword, "QQ", "No suitable entries found\n"},
      {Entries::kByDescription, "qq", "No entry matching qq found\n"},
      {Entries::kByKeyword, "*", "No suitable entries found\n"},
  };
  Start();
  for (const Row& row : rows) {
    out.clear();
    EXPECT_EQ(Run(row.mode, row.string), -1);
    EXPECT_EQ(out, row.listing) << "mode " << row.mode << ", string '" << row.string << "'";
    EXPECT_EQ(app->st.path.depth, 0);
    EXPECT_EQ(app->st.path.levels[0].current.Get(), 1u);
    EXPECT_FALSE(app->st.found) << "cleared at the end of every search";
  }
}

TEST_F(Search, WithoutTempEveryMatchOpensInOneWalk) {
  Start();
  EXPECT_EQ(Run(Entries::kView, "LS"), -1);
  EXPECT_EQ(Log(), "logargs " + Host("pages/ls-apps.txt") + " ls in apps\n" + "logargs " +
                       Host("ls3.txt") + " ls in tools\n" + "logargs " + Host("ls.txt") +
                       " List files\n");
  // the type-9 entry's missing file is reported, and it is never opened
  EXPECT_EQ(out, Host("misc/nofile.txt") + " not found\n");
  EXPECT_EQ(app->st.path.depth, 0);
}

TEST_F(Search, TemplatesByTypeAndMode) {
  struct Row {
    int mode;
    const char* string;
    std::string log;
    std::string out;
  };
  const Row rows[] = {
      {Entries::kEdit, "INTRO", "logargs edit " + Host("intro.txt") + "\n", ""},
      // a program runs itself in both modes, without its description
      {Entries::kEdit, "EDIT", "edit.sh \n", ""},
      {Entries::kView, "edit", "edit.sh \n", ""},
      // a missing file is no match: the mode's message follows, with the string as given
      {Entries::kView, "gone", "",
       Host("misc/missing.txt") + " not found\nNo entry matching gone found\n"},
      // a type above 6 with its file present is not opened and not found
      {Entries::kView, "ZAP", "", "No entry matching ZAP found\n"},
      // topics are never opened, whatever their Name
      {Entries::kView, "Tools", "", "No entry matching Tools found\n"},
  };
  Start();
  for (const Row& row : rows) {
    out.clear();
    if (drive.Exists("log")) std::remove((drive / "log").c_str());
    EXPECT_EQ(Run(row.mode, row.string), -1);
    EXPECT_EQ(Log(), row.log) << "mode " << row.mode << ", string " << row.string;
    EXPECT_EQ(out, row.out) << "mode " << row.mode << ", string " << row.string;
  }
}

TEST_F(Search, HandOffsResumeAfterTheOpenedEntry) {
  ::mkdir((drive / "tmp").c_str(), 0755);
  environment["TEMP"] = "C:\\tmp";
  std::vector<std::string> commands;
  std::vector<std::string> positions;  // depth and current record of each hand-off
  for (int start = 0; start < 6; ++start) {
    Start();
    out.clear();
    if (start > 0) {
      ASSERT_TRUE(app->st.found) << "a restored start counts as found";
    }
    int code = Run(Entries::kView, "LS");
    if (code == -1) break;
    ASSERT_EQ(code, 255);
    std::string bat = drive.Read("tmp/lor.bat");
    commands.push_back(bat.substr(bat.find("\r\n") + 2));
    const Lor19::TopicPath& path = app->st.path;
    positions.push_back(std::to_string(path.depth) + ":" +
                        std::to_string(path.levels[path.depth].current.Get()));
  }
  EXPECT_EQ(commands, (std::vector<std::string>{"logargs C:\\pages\\ls-apps.txt ls in apps\r\n",
                                                "logargs C:\\ls3.txt ls in tools\r\n",
                                                "logargs C:\\ls.txt List files\r\n"}));
  EXPECT_EQ(positions, (std::vector<std::string>{"1:3", "2:2", "0:4"}));
  // the last start walks the rest: the missing file, and no not-found message
  EXPECT_EQ(out, Host("misc/nofile.txt") + " not found\n");
  EXPECT_EQ(Log(), "") << "with TEMP set nothing runs inside the program";
}

TEST_F(Search, AWalkStartedDeeperGoesOnUpToTheRoot) {
  Start();
  Lor19::TopicPath& path = app->st.path;
  EXPECT_EQ(Run(Entries::kByKeyword, "A"), -1);  // a fresh walk: Apps and zap
  EXPECT_EQ(out, Line("(Topic)       ", "Apps", "Applications") +
                     Line("(Unknown)     ", "zap", "Zapper"));
  // as a browser run left it: in tools.lor on its second record
  path.depth = 2;
  path.levels[1].topic = MakeEntry("Apps", "", "apps.lor", LorLib::kTopic);
  path.levels[1].databaseFileName.Assign("C:\\apps.lor");
  path.levels[1].current.Set(3);
  path.levels[2].topic = MakeEntry("Tools", "", "tools.lor", LorLib::kTopic);
  path.levels[2].databaseFileName.Assign("C:\\tools.lor");
  path.levels[2].current.Set(2);
  out.clear();
  EXPECT_EQ(Run(Entries::kByKeyword, "L"), -1);
  // zap has no L; apps.lor has nothing after Tools; the root goes on after Apps
  EXPECT_EQ(out, Line("(Lor Page)    ", "ls", "List files") +
                     Line("(Unknown)     ", "ls", "Strange ls") +
                     Line("(Topic)       ", "Tools", "More tools"));
  EXPECT_EQ(path.depth, 0);
}

TEST_F(Search, TheTenthLevelIsReplacedByATopicFoundThere) {
  // dK.lor holds PageK, then the topic Next (d(K+1).lor), then TailK; the
  // root is d0. Eleven databases, one deeper than the path holds.
  for (int k = 0; k <= 10; ++k) {
    std::string name = k == 0 ? "lor.ini" : "d" + std::to_string(k) + ".lor";
    LorTest::WriteDatabase(
        drive / name, {MakeEntry("Next", "", "d" + std::to_string(k + 1) + ".lor", LorLib::kTopic),
                       MakeEntry("Page" + std::to_string(k), "", "p.txt"),
                       MakeEntry("Tail" + std::to_string(k), "", "p.txt")});
  }
  Start();
  EXPECT_EQ(Run(Entries::kByKeyword, "A"), -1);
  std::string expected;
  // Each level is entered at Next, so its Page and Tail follow its whole subtree.
  // Level 9 holds d9, then d10 in its place, then d11 (none): d9's and d10's
  // entries after their Next are never visited.
  for (int k = 8; k >= 0; --k) {
    expected += Line("(Lor Page)    ", "Page" + std::to_string(k), "") +
                Line("(Lor Page)    ", "Tail" + std::to_string(k), "");
  }
  EXPECT_EQ(out, expected);
  EXPECT_EQ(app->st.path.depth, 0);
}

// Topics that lead back into the walk's own way down: a topic naming its own
// database, one naming its parent's (which Insert lets a user make), and the
// same two levels below the tenth, where each topic met replaces the level.
// The walk passes such a topic by and goes on with the next entry, so every
// mode ends (an alarm stops a walk that goes round), each match once.
TEST_F(Search, TopicsThatLeadBackEndEverySearch) {
  using Entries::kByDescription, Entries::kByKeyword, Entries::kEdit, Entries::kTopic,
      Entries::kView;
  const auto page = [](const char* name, const char* description, const char* file) {
    return MakeEntry(name, description, file);
  };
  const auto topic = [](const char* name, const char* description, std::string file) {
    return MakeEntry(name, description, file, LorLib::kTopic);
  };
  struct Catalogue {
    const char* what;
    std::function<void()> write;
    std::string lsLines;      // -f LS
    std::string viewed;       // -s LS, the viewer's log
    const char* description;  // a word of one ls entry's Description
    std::string described;    // -k of that word
  };
  const Catalogue catalogues[] = {
      {"a topic naming its own database",
       [&] {
         LorTest::WriteDatabase(drive / "lor.ini", {topic("Loop", "Round", "lor.ini"),
                                                    page("ls", "List files", "ls.txt")});
       },
       Line("(Lor Page)    ", "ls", "List files"), "logargs " + Host("ls.txt") + " List files\n",
       "FILES", Line("(Lor Page)    ", "ls", "List files")},
      {"a topic naming its parent's database",
       [&] {
         LorTest::WriteDatabase(drive / "lor.ini", {topic("A", "Into a", "sub\\a.lor"),
                                                    page("ls", "List files", "ls.txt")});
         LorTest::WriteDatabase(drive / "sub/a.lor", {topic("Back", "Out", "..\\lor.ini"),
                                                      page("ls", "ls in a", "ls2.txt")});
       },
       Line("(Lor Page)    ", "ls", "ls in a") + Line("(Lor Page)    ", "ls", "List files"),
       "logargs " + Host("sub/ls2.txt") + " ls in a\nlogargs " + Host("ls.txt") + " List files\n",
       "IN", Line("(Topic)       ", "A", "Into a") + Line("(Lor Page)    ", "ls", "ls in a")},
      {"two databases naming each other below the tenth level",
       [&] {
         // d0 (the root) .. d8 lead down by Next; d9 and d10 name each other.
         for (int k = 0; k <= 8; ++k) {
           LorTest::WriteDatabase(drive / (k == 0 ? "lor.ini" : "d" + std::to_string(k) + ".lor"),
                                  {topic("Next", "", "d" + std::to_string(k + 1) + ".lor")});
         }
         LorTest::WriteDatabase(drive / "d9.lor",
                                {page("ls", "ls nine", "ls9.txt"), topic("Next", "", "d10.lor")});
         LorTest::WriteDatabase(drive / "d10.lor",
                                {topic("Back", "", "d9.lor"), page("ls", "ls ten", "ls10.txt")});
       },
       Line("(Lor Page)    ", "ls", "ls nine") + Line("(Lor Page)    ", "ls", "ls ten"),
       "logargs " + Host("ls9.txt") + " ls nine\nlogargs " + Host("ls10.txt") + " ls ten\n", "TEN",
       Line("(Lor Page)    ", "ls", "ls ten")},
      {"a database naming itself below the tenth level",
       [&] {
         for (int k = 0; k <= 9; ++k) {
           LorTest::WriteDatabase(drive / (k == 0 ? "lor.ini" : "d" + std::to_string(k) + ".lor"),
                                  {topic("Next", "", "d" + std::to_string(k + 1) + ".lor")});
         }
         LorTest::WriteDatabase(drive / "d10.lor",
                                {page("ls", "ls ten", "ls10.txt"), topic("Self", "", "d10.lor")});
       },
       Line("(Lor Page)    ", "ls", "ls ten"), "logargs " + Host("ls10.txt") + " ls ten\n", "TEN",
       Line("(Lor Page)    ", "ls", "ls ten")},
  };
  for (const Catalogue& c : catalogues) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(drive / "lor.ini");
    c.write();
    for (const char* file : {"ls.txt", "sub/ls2.txt", "ls9.txt", "ls10.txt"}) drive.Write(file, "");
    // -e LS runs the editor on the same files: "logargs edit FILE" for each
    // "logargs FILE DESCRIPTION" the viewer logged.
    std::string edited;
    std::istringstream viewed(c.viewed);
    for (std::string line; std::getline(viewed, line);) {
      const std::size_t file = line.find(' ') + 1;
      edited += "logargs edit " + line.substr(file, line.find(' ', file) - file) + "\n";
    }
    const struct {
      int mode;
      const char* string;
      std::string out, log;
    } rows[] = {
        {kByKeyword, "LS", c.lsLines, ""},
        {kByDescription, c.description, c.described, ""},
        {kView, "LS", "", c.viewed},
        {kEdit, "LS", "", edited},
        {kTopic, "NONE", "No such topic\n", ""},
    };
    for (const auto& row : rows) {
      SCOPED_TRACE("mode " + std::to_string(row.mode) + " " + row.string);
      Start();
      out.clear();
      std::filesystem::remove(drive / "log");
      ::alarm(30);  // a walk that goes round for ever ends the test here
      EXPECT_EQ(Run(row.mode, row.string), -1);
      ::alarm(0);
      EXPECT_EQ(out, row.out);
      EXPECT_EQ(Log(), row.log);
      EXPECT_EQ(app->st.path.depth, 0);
    }
  }
}

// The walk resumed after a hand-off at the tenth level, in the second of two
// databases that name each other there: the first is no longer in the topic
// path, yet the walk does not go back into it. Each Ax is opened once.
TEST_F(Search, ATenthLevelCycleEndsAcrossHandOffs) {
  for (int k = 0; k <= 8; ++k) {
    LorTest::WriteDatabase(
        drive / (k == 0 ? "lor.ini" : "d" + std::to_string(k) + ".lor"),
        {MakeEntry("Next", "", "d" + std::to_string(k + 1) + ".lor", LorLib::kTopic)});
  }
  LorTest::WriteDatabase(drive / "d9.lor", {MakeEntry("Ax", "a nine", "a9.txt"),
                                            MakeEntry("Next", "", "d10.lor", LorLib::kTopic)});
  LorTest::WriteDatabase(drive / "d10.lor", {MakeEntry("Ax", "a ten", "a10.txt"),
                                             MakeEntry("Back", "", "d9.lor", LorLib::kTopic)});
  drive.Write("a9.txt", "");
  drive.Write("a10.txt", "");
  ::mkdir((drive / "tmp").c_str(), 0755);
  environment["TEMP"] = "C:\\tmp";
  std::vector<std::string> commands;
  int starts = 0;
  for (; starts < 8; ++starts) {
    Start();
    ::alarm(30);
    const int code = Run(Entries::kView, "AX");
    ::alarm(0);
    if (code == -1) break;
    ASSERT_EQ(code, 255);
    const std::string bat = drive.Read("tmp/lor.bat");
    commands.push_back(bat.substr(bat.find("\r\n") + 2));
  }
  EXPECT_EQ(commands, (std::vector<std::string>{"logargs C:\\a9.txt a nine\r\n",
                                                "logargs C:\\a10.txt a ten\r\n"}));
  EXPECT_EQ(starts, 2) << "the third start ends the walk";
}

TEST_F(Search, AnEmptyRootGivesTheMessageAtOnce) {
  std::remove((drive / "lor.ini").c_str());
  const std::pair<int, const char*> rows[] = {
      {Entries::kByKeyword, "No suitable entries found\n"},
      {Entries::kByDescription, "No entry matching X found\n"},
      {Entries::kView, "No entry matching X found\n"},
      {Entries::kEdit, "No entry matching X found\n"},
      {Entries::kTopic, "No such topic\n"},
  };
  Start();
  for (auto [mode, message] : rows) {
    out.clear();
    EXPECT_EQ(Run(mode, "X"), -1);
    EXPECT_EQ(out, message) << "mode " << mode;
  }
}

TEST_F(Search, ATopicSearchLeavesTheBrowserRunToItsCaller) {
  const std::pair<const char*, Entries::SearchResult> rows[] = {
      {"tools", Entries::SearchResult::kBrowseTopic},
      {"nothing", Entries::SearchResult::kDone},
  };
  for (const auto& [string, result] : rows) {
    Start();
    EXPECT_EQ(Entries::SearchEntries(*app, Entries::kTopic, Lor19::Text128(string)), result)
        << string;
    EXPECT_EQ(rig->backend.fullScreenBegins, 0) << string;
  }
}

TEST_F(Search, TopicSearchStopsAtTheFirstMatchAndBrowsesThere) {
  Start();
  app->st.argumentLine.Assign("-T TOOLS LS");
  app->st.argumentCount = 3;
  rig->backend.PushKey(Keys::kAltX);  // leave the browser where it stands
  EXPECT_EQ(Lor19::OptionLoop(*app), 0);
  const Lor19::TopicPath& path = app->st.path;
  ASSERT_EQ(path.depth, 2) << "the Tools inside Apps comes before the one inside Misc";
  EXPECT_EQ(path.levels[2].topic.name.View(), "Tools");
  EXPECT_EQ(path.levels[2].databaseFileName.View(), "C:\\tools.lor");
  EXPECT_EQ(path.levels[1].databaseFileName.View(), "C:\\apps.lor");
  EXPECT_EQ(app->st.argumentLine.View(), "");
  EXPECT_EQ(app->st.argumentCount, 0);
  EXPECT_EQ(out, "");
  EXPECT_TRUE(rig->backend.ScriptDone());
}

TEST_F(Search, AskSearchStringLeavesAStringWithAWordAlone) {
  Start();
  app->st.argumentLine.Assign("B");
  app->st.argumentCount = 2;
  app->st.savedArgumentLine.Assign("-S A B");
  Lor19::Text128 string("A");
  Entries::AskSearchString(*app, Entries::kView, string);
  EXPECT_EQ(string.View(), "A");
  EXPECT_EQ(app->st.argumentLine.View(), "B");
  EXPECT_EQ(app->st.argumentCount, 2);
  EXPECT_EQ(app->st.savedArgumentLine.View(), "-S A B");
  EXPECT_EQ(rig->backend.fullScreenBegins, 0);
}

TEST_F(Search, ATypedStringIsSavedWithItsOptionForTheResume) {
  struct Row {
    int mode;
    const char* typed;
    const char* saved;
  };
  const Row rows[] = {
      {Entries::kView, "ls", "-S ls"},
      {Entries::kEdit, "intro", "-E intro"},
      {Entries::kTopic, "tools", "-T tools"},
      // a string of several words is saved as one word, blanks included
      {Entries::kView, "read me", "-S read\x7Fme"},
      {Entries::kByKeyword, " two  blanks ",
       "-F \x7Ftwo\x7F\x7F"
       "blanks\x7F"},
  };
  for (const Row& row : rows) {
    Start();
    app->st.argumentLine.Assign("");
    app->st.argumentCount = 1;
    app->st.savedArgumentLine.Assign("-S");
    rig->backend.PushText(row.typed);
    rig->backend.PushKey(Keys::kEnter);
    Lor19::Text128 string;
    Entries::AskSearchString(*app, row.mode, string);
    EXPECT_EQ(string.View(), row.typed);
    EXPECT_EQ(app->st.argumentCount, 2);
    EXPECT_EQ(app->st.savedArgumentLine.View(), row.saved) << "typed '" << row.typed << "'";
  }
}

}  // namespace
