// Opening an entry: the File value resolved against its database, the checked
// part, the template filled in, the compressed-entry command line, and the
// hand-off (history and batch files in TEMP, or the command run at once).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/app.h"
#include "core/settings.h"
#include "db/dos.h"
#include "db/filelib2.h"
#include "entries/history.h"
#include "entries/open_entry.h"
#include "tests/support/rig.h"
#include "tests/support/temp_dir.h"
#include "tui/console.h"

namespace {

using LorTest::ExitCodeOf;
using LorTest::TempDir;

TEST(EntryFilePath, FileValuesAgainstTheirDatabase) {
  struct Row {
    const char* file;
    const char* base;
    const char* resolved;
  };
  const Row rows[] = {
      {"pages\\intro.txt", "C:\\DOCS\\lor.ini", "C:\\DOCS\\pages\\intro.txt"},
      {"notepad readme.txt", "C:\\DOCS\\lor.ini", "notepad C:\\DOCS\\readme.txt"},
      {"\\util\\tool.exe", "C:\\DOCS\\lor.ini", "\\util\\tool.exe"},
      {"D:tool.exe", "C:\\DOCS\\lor.ini", "D:tool.exe"},
      // relative names are rebuilt from their 8.3 parts; absolute ones stay as typed
      {"pages\\introduction.markdown", "C:\\DOCS\\lor.ini", "C:\\DOCS\\pages\\introduc.mar"},
      {"\\pages\\introduction.markdown", "C:\\DOCS\\lor.ini", "\\pages\\introduction.markdown"},
      {"intro.txt", "C:\\lor.ini", "C:\\intro.txt"},
      {"intro.txt", "lor.ini", "intro.txt"},
      // "/" separates too: a host path is absolute, a relative one with "/" is relative
      {"/usr/share/doc/x.txt", "C:\\DOCS\\lor.ini", "/usr/share/doc/x.txt"},
      {"sub/x.txt", "C:/DOCS/lor.ini", "C:/DOCS/sub/x.txt"},
      // a drive letter comes out upper-cased only when the base gives it
      {"x.txt", "c:\\docs\\lor.ini", "C:\\docs\\x.txt"},
      // two words: the prefix stays in front; three or more are one name
      {"notepad \\x\\readme.txt", "C:\\DOCS\\lor.ini", "notepad \\x\\readme.txt"},
      {"intro.txt pages\\intro.txz", "C:\\DOCS\\lor.ini", "intro.txt C:\\DOCS\\pages\\intro.txz"},
      {"a b c.txt", "C:\\DOCS\\lor.ini", "C:\\DOCS\\a b c.txt"},
      // "~/" is the user's home, which the host layer finds: never the database's
      {"~/notes/Read.Me", "C:\\DOCS\\lor.ini", "~/notes/Read.Me"},
      {"less ~/notes/x", "C:\\DOCS\\lor.ini", "less ~/notes/x"},
      {"~notes.txt", "C:\\DOCS\\lor.ini", "C:\\DOCS\\~notes.txt"},
  };
  for (const Row& row : rows) {
    PasFun::Str<128> result;
    result.Assign(LorLib::EntryFilePath(row.file, row.base));
    EXPECT_EQ(result.View(), row.resolved) << "File value '" << row.file << "', base " << row.base;
  }
}

TEST(EntryFilePath, CutAtTheCallersBuffer) {
  std::string base = "C:\\" + std::string(50, 'D') + "\\lor.ini";
  PasFun::Str<64> browser;
  browser.Assign(LorLib::EntryFilePath("pages\\intro.txt", base));
  EXPECT_EQ(browser.Length(), 64u);
  EXPECT_EQ(browser.View(), ("C:\\" + std::string(50, 'D') + "\\pages\\intro.txt").substr(0, 64));
  PasFun::Str<128> search;
  search.Assign(LorLib::EntryFilePath("pages\\intro.txt", base));
  EXPECT_EQ(search.View(), "C:\\" + std::string(50, 'D') + "\\pages\\intro.txt");
}

TEST(CheckedPath, DropsTheFirstOfSeveralWords) {
  const std::pair<const char*, const char*> rows[] = {
      {"C:\\DOCS\\intro.txt", "C:\\DOCS\\intro.txt"},
      {"notepad C:\\DOCS\\readme.txt", "C:\\DOCS\\readme.txt"},
      {"C:\\DOCS\\a b c.txt", "b c.txt"},
      {"", ""},
  };
  for (auto [resolved, checked] : rows) {
    EXPECT_EQ(Entries::CheckedPath(resolved).View(), checked) << "resolved '" << resolved << "'";
  }
}

TEST(SubstitutePlaceholders, TemplatesFilledIn) {
  struct Row {
    const char* templ;
    const char* file;
    const char* command;
  };
  const char* description = "Getting started";
  const Row rows[] = {
      {"Read %f %i", "C:\\DOCS\\intro.txt", "Read C:\\DOCS\\intro.txt Getting started"},
      {"EDIT %f", "C:\\DOCS\\intro.txt", "EDIT C:\\DOCS\\intro.txt"},
      {"VIEW", "C:\\DOCS\\intro.txt", "VIEW C:\\DOCS\\intro.txt"},
      {"%f", "notepad C:\\DOCS\\readme.txt", "notepad C:\\DOCS\\readme.txt"},
      // the template keeps its case: "-n" and "-N" are two options of less
      {"less -n %f", "a.txt", "less -n a.txt"},
      {"less -N %F", "a.txt", "less -N a.txt"},
      {"Viewer --Prompt=%I %f", "a.txt", "Viewer --Prompt=Getting started a.txt"},
      // only the first %f and %i are replaced, in either case
      {"cmp %F %f", "a.txt", "cmp a.txt %f"},
      {"show %I -- %i", "a.txt", "show Getting started -- %i a.txt"},
      // shorter than two characters: nothing added
      {"x", "a.txt", "x"},
      {"", "a.txt", ""},
      // placeholders are the template's own: a "%i" in the file is part of its name
      {"%f %i", "C:\\%I", "C:\\%I Getting started"},
      {"%f", "C:\\100%i", "C:\\100%i"},
      {"%i%f", "C:\\a.txt", "Getting startedC:\\a.txt"},
      {"%%f", "a.txt", "%a.txt"},
  };
  for (const Row& row : rows) {
    PasFun::Str<128> command(row.templ);
    Entries::SubstitutePlaceholders(command, row.file, description);
    EXPECT_EQ(command.View(), row.command) << "template '" << row.templ << "', file " << row.file;
  }
}

TEST(SubstitutePlaceholders, CutAt128Characters) {
  std::string file(120, 'f');
  PasFun::Str<128> command("view %f %i");
  Entries::SubstitutePlaceholders(command, file, "Getting started");
  EXPECT_EQ(command.View(), ("view " + file + " Getting started").substr(0, 128));
  // the file pushes the "%i" past the end: it is cut off, not replaced
  PasFun::Str<128> pushed("view %f %i");
  Entries::SubstitutePlaceholders(pushed, std::string(122, 'f'), "Getting started");
  EXPECT_EQ(pushed.View(), "view " + std::string(122, 'f') + " ");
  PasFun::Str<128> appended("VIEWER");
  Entries::SubstitutePlaceholders(appended, file + file, "");
  EXPECT_EQ(appended.View(), ("VIEWER " + file + file).substr(0, 128));
}

TEST(BareFileName, NameAndExtensionCut) {
  const std::pair<const char*, const char*> rows[] = {
      {"C:\\DOCS\\intro.txz", "intro.txz"},
      {"C:\\DOCS\\introduction.markdown", "introduc.mar"},
      {"pages/intro", "intro"},
      {"D:x.zip", "x.zip"},
  };
  for (auto [path, bare] : rows) {
    EXPECT_EQ(Entries::BareFileName(path).View(), bare) << "path " << path;
  }
}

// A drive C: in a temporary directory with the program state read from it,
// as lor19 has it after start-up.
class Opening : public ::testing::Test {
 protected:
  void Start(std::map<std::string, std::string> env) {
    env.emplace("PATH", "/usr/bin:/bin");
    rig = std::make_unique<LorTest::Rig>(LorTest::WithEnv(std::move(env)).Drive(drive.path()));
    app = &rig->app;
    Lor19::LoadSettings(*app);
  }

  // A program on drive C: that writes its arguments, one a line, into log.
  void WriteLogger(const std::string& name) {
    std::string path =
        drive.Write(name, "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done >> \"" + drive.path() +
                              "/log\"\necho -- >> \"" + drive.path() + "/log\"\n");
    ::chmod(path.c_str(), 0755);
  }

  TempDir drive;
  std::unique_ptr<LorTest::Rig> rig;
  Lor19::App* app = nullptr;
};

TEST_F(Opening, CompressedCommandLines) {
  ::mkdir((drive / "TMP").c_str(), 0755);
  struct Row {
    const char* file;
    bool edit;
    const char* command;
  };
  const Row rows[] = {
      {"intro.txz", false,
       "lorexp.bat -e C:\\DOCS\\intro.txz intro.txz Read C:\\TMP\\intro.txz Intro"},
      {"intro.txt pages\\intro.txz", false,
       "lorexp.bat -e C:\\DOCS\\pages\\intro.txz intro.txt Read C:\\TMP\\intro.txt Intro"},
      {"intro.txz", true, "lorexp.bat -c C:\\DOCS\\intro.txz intro.txz EDIT C:\\TMP\\intro.txz"},
      {"introduction.zip", false,
       "lorexp.bat -e C:\\DOCS\\introduc.zip introduc.zip Read C:\\TMP\\introduc.zip Intro"},
  };
  Start({{"TEMP", "C:\\TMP"}});
  for (const Row& row : rows) {
    PasFun::Str<128> resolved;
    resolved.Assign(LorLib::EntryFilePath(row.file, "C:\\DOCS\\lor.ini"));
    int code = ExitCodeOf([&] {
      Entries::RunEntryCommand(
          *app, resolved.View(), row.edit ? "" : "Intro",
          row.edit ? app->st.editorTemplate.View() : app->st.viewerTemplate.View(),
          row.edit ? Entries::Expansion::kForEditing : Entries::Expansion::kForViewing);
    });
    EXPECT_EQ(code, 255) << "File value " << row.file;
    EXPECT_EQ(drive.Read("TMP/lor.bat"), std::string("@echo off\r\n") + row.command + "\r\n")
        << "File value " << row.file << (row.edit ? " for editing" : " for viewing");
  }
}

TEST_F(Opening, HistoryAndBatchFilesByteForByte) {
  ::mkdir((drive / "tmp").c_str(), 0755);
  drive.Write("tmp/lor.bat", std::string(300, 'x'));  // an old batch file is replaced, not patched
  drive.Write("tmp/lor.hst", std::string(3000, 'y'));
  Start({{"TEMP", drive / "tmp"}});
  Lor19::ProgramState& st = app->st;
  st.path.depth = 2;
  st.path.levels[1].topic.name.Assign("Apps");
  st.path.levels[1].databaseFileName.Assign("C:\\apps.lor");
  st.path.levels[1].current.Set(0x01020304);
  st.path.levels[2].first.Set(7);
  st.savedArgumentLine.Assign("-S LS");
  st.argumentCount = 1;
  st.changesAllowed = false;

  EXPECT_EQ(ExitCodeOf([&] { Entries::HandOffCommand(*app, "READ C:\\ls.txt List files"); }), 255);

  EXPECT_EQ(drive.Read("tmp/lor.bat"), "@echo off\r\nREAD C:\\ls.txt List files\r\n");
  std::string h = drive.Read("tmp/lor.hst");
  ASSERT_EQ(h.size(), 2714u);
  auto u16 = [&](std::size_t at) {
    return static_cast<unsigned>(static_cast<unsigned char>(h[at]) |
                                 (static_cast<unsigned char>(h[at + 1]) << 8));
  };
  EXPECT_EQ(u16(0), 2u);
  // level 0: the root as start-up set it
  EXPECT_EQ(h.substr(2, 12), std::string("Topics List\0", 12));
  EXPECT_EQ(std::string(h.c_str() + 2 + 122), "C:\\lor.ini");
  EXPECT_EQ(h.substr(2 + 250, 8), std::string("\1\0\0\0\1\0\0\0", 8));
  // level 1 at 2 + 258
  EXPECT_EQ(h.substr(260, 5), std::string("Apps\0", 5));
  EXPECT_EQ(h.substr(260 + 122, 12), std::string("C:\\apps.lor\0", 12));
  EXPECT_EQ(h.substr(260 + 250, 4), "\x04\x03\x02\x01");
  // level 2 at 2 + 2 * 258
  EXPECT_EQ(h.substr(518 + 254, 4), std::string("\7\0\0\0", 4));
  EXPECT_EQ(h.substr(2582, 128), std::string("-S LS") + std::string(123, '\0'));
  EXPECT_EQ(u16(2710), 2u);  // the words of the saved line, which the resume replays
  EXPECT_EQ(u16(2712), 0u);
  std::string levels(reinterpret_cast<const char*>(st.path.levels), sizeof st.path.levels);
  EXPECT_EQ(h.substr(2, 2580), levels);
}

TEST(HistoryArgumentCount, TheSavedLineIsReplayedWhole) {
  struct Row {
    std::uint16_t live;
    const char* saved;
    std::uint16_t stored;
  };
  const Row rows[] = {
      {1, "-S LS", 2},    // an option and its string: the option runs again
      {1, "LS", 1},       // a bare name
      {2, "-S A B", 3},   // the later words follow
      {2, "-I LS", 2},    // a browser run of -I, then the name
      {1, "-V", 1},       // the browser run of a last -V
      {0, "-T DOCS", 0},  // the browser run of a -T match
      {0, "", 0},         // the browser run without words
  };
  for (const Row& row : rows) {
    Lor19::ProgramState st;
    st.argumentCount = row.live;
    st.savedArgumentLine.Assign(row.saved);
    EXPECT_EQ(Entries::HistoryArgumentCount(st), row.stored)
        << "live count " << row.live << ", saved line '" << row.saved << "'";
  }
}

TEST_F(Opening, WithoutTempTheCommandRunsAtOnce) {
  WriteLogger("logargs");
  Start({});
  ASSERT_FALSE(app->st.tempSet);
  EXPECT_EQ(ExitCodeOf([&] { Entries::HandOffCommand(*app, "LOGARGS C:\\pages\\a.txt word"); }),
            -1);
  EXPECT_TRUE(app->st.found);
  EXPECT_EQ(drive.Read("log"), drive / "pages/a.txt" + "\nword\n--\n");
}

// The viewer gets the file the file layer found, a File naming a host path
// (an older catalogue's upper-cased one through the case-blind lookup) and
// "~/" from $HOME included, and the description's words as written.
TEST_F(Opening, APageReachesTheViewerAsTheFileLayerFoundIt) {
  drive.Write("pages/a.txt", "x\n");
  drive.Write("pages/Read.Me", "x\n");
  drive.Write("pages/read.me", "x\n");
  WriteLogger("logargs");
  Start({{"VIEWER", "LOGARGS %f %i"}, {"HOME", drive.path()}});
  struct Row {
    std::string file;
    std::string description;
    std::string log;  // the viewer's arguments, one a line
  };
  const Row rows[] = {
      {drive / "pages/a.txt", "plain", drive / "pages/a.txt" + "\nplain\n"},
      {drive / "PAGES/A.TXT", "", drive / "pages/a.txt" + "\n"},
      {drive / "pages/read.me", "", drive / "pages/read.me" + "\n"},
      {"~/pages/Read.Me", "", drive / "pages/Read.Me" + "\n"},
      {"pages\\a.txt", "and/or /etc/x", drive / "pages/a.txt" + "\nand/or\n/etc/x\n"},
  };
  for (const Row& row : rows) {
    const std::string resolved = LorLib::EntryFilePath(row.file, "C:\\lor.ini");
    ASSERT_TRUE(FileLib2::FileExists(app->fs, resolved)) << row.file;
    EXPECT_EQ(ExitCodeOf([&] {
                Entries::RunEntryCommand(*app, resolved, row.description,
                                         app->st.viewerTemplate.View(), Entries::Expansion::kNone);
              }),
              -1);
    EXPECT_EQ(drive.Read("log"), row.log + "--\n") << row.file;
    std::filesystem::remove(drive / "log");
  }
}

// Without TEMP a member is expanded in a directory of the run's own (mode
// 0700, made in TMPDIR when no one else may write it, else in /tmp), so a
// name another user planted in the shared directory cannot block or catch
// it; the directory is gone when the command has ended.
TEST_F(Opening, WithoutTempACompressedEntryExpandsIntoAPrivateDirectory) {
  struct Row {
    const char* what;
    mode_t mode;    // of TMPDIR
    bool inTmpdir;  // the private directory is made there, else in /tmp
  };
  const Row rows[] = {
      {"a TMPDIR of this user's own", 0700, true},
      {"a TMPDIR everyone may write", 0777, false},
  };
  // The expansion script notes where it was to expand the member, and the
  // mode of that directory.
  const std::string script =
      drive.Write("lorexp.bat", "#!/bin/sh\necho \"$5\" >> \"" + drive.path() +
                                    "/log\"\nstat -c %a \"$(dirname \"$5\")\" >> \"" +
                                    drive.path() + "/log\"\n");
  ::chmod(script.c_str(), 0755);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    std::filesystem::remove_all(drive / "hosttmp");
    std::filesystem::remove(drive / "log");
    ::mkdir((drive / "hosttmp").c_str(), row.mode);
    ::chmod((drive / "hosttmp").c_str(), row.mode);
    Start({{"TMPDIR", drive / "hosttmp"}});
    ExitCodeOf([&] {
      Entries::RunEntryCommand(*app, "C:\\DOCS\\intro.txz", "Intro", "Read %f %i",
                               Entries::Expansion::kForViewing);
    });
    const std::string log = drive.Read("log");
    const std::string expanded = log.substr(0, log.find('\n'));
    const std::string base = row.inTmpdir ? drive / "hosttmp" : std::string("/tmp");
    EXPECT_EQ(expanded.substr(0, base.size() + 5), base + "/lor-") << expanded;
    EXPECT_TRUE(expanded.ends_with("/intro.txz")) << expanded;
    EXPECT_EQ(log.substr(log.find('\n') + 1), "700\n");
    const std::string dir = expanded.substr(0, expanded.rfind('/'));
    EXPECT_FALSE(std::filesystem::exists(dir)) << "the private directory stays: " << dir;
    EXPECT_TRUE(std::filesystem::is_empty(drive / "hosttmp"));
  }
}

TEST_F(Opening, UnwritableTempRunsTheCommandInsteadOfEndingWith255) {
  WriteLogger("logargs");
  Start({{"TEMP", drive / "no-such-dir"}});
  int code = ExitCodeOf([&] { Entries::HandOffCommand(*app, "LOGARGS one"); });
  EXPECT_EQ(code, -1) << "no hand-off without its files";
  EXPECT_EQ(drive.Read("log"), "one\n--\n");
  EXPECT_FALSE(drive.Exists("no-such-dir"));
}

// TEMP may be a directory that other users share, where a failed delete would
// leave a planted name in place: the hand-off files are written under a fresh
// name and renamed over whatever stands at theirs. A link is replaced (its
// target untouched), a FIFO does not hold the hand-off, a file that others may
// write is replaced rather than written into, and what cannot be replaced (a
// directory) makes the command run here, with nothing of the hand-off left.
TEST_F(Opening, HandOffFilesReplaceWhatStandsAtTheirNames) {
  struct Case {
    const char* what;
    std::function<void(const std::string& temp)> plant;
    bool handedOff;
    const char* left;  // the names in TEMP afterwards
  };
  const std::string victim = drive / "victim";
  const Case cases[] = {
      {"links to another file at both names",
       [&](const std::string& t) {
         ASSERT_EQ(::symlink(victim.c_str(), (t + "/lor.hst").c_str()), 0);
         ASSERT_EQ(::symlink(victim.c_str(), (t + "/lor.bat").c_str()), 0);
       },
       true, "lor.bat lor.hst"},
      {"a link at the run record's name",
       [&](const std::string& t) {
         ASSERT_EQ(::symlink(victim.c_str(), (t + "/lor.run").c_str()), 0);
       },
       true, "lor.run"},
      {"a FIFO at the batch file's name",
       [](const std::string& t) { ASSERT_EQ(::mkfifo((t + "/lor.bat").c_str(), 0666), 0); }, true,
       "lor.bat"},
      {"a batch file everyone may write, linked from elsewhere",
       [&](const std::string& t) {
         drive.Write("tmp/lor.bat", "@echo off\r\nOLD\r\n");
         ::chmod((t + "/lor.bat").c_str(), 0666);
         ASSERT_EQ(::link((t + "/lor.bat").c_str(), (drive / "kept.bat").c_str()), 0);
       },
       true, "lor.bat"},
      {"a directory at the history file's name",
       [](const std::string& t) { ASSERT_EQ(::mkdir((t + "/lor.hst").c_str(), 0755), 0); }, false,
       "lor.hst"},
      {"a directory at the batch file's name",
       [](const std::string& t) { ASSERT_EQ(::mkdir((t + "/lor.bat").c_str(), 0755), 0); }, false,
       "lor.bat"},
      {"a directory at the run record's name: the other two are taken back",
       [](const std::string& t) { ASSERT_EQ(::mkdir((t + "/lor.run").c_str(), 0755), 0); }, false,
       "lor.run"},
  };
  WriteLogger("logargs");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(drive / "tmp");
    std::filesystem::remove(drive / "kept.bat");
    std::filesystem::remove(drive / "log");
    ::mkdir((drive / "tmp").c_str(), 0755);
    drive.Write("victim", "keep me");
    c.plant(drive / "tmp");
    Start({{"TEMP", drive / "tmp"}});
    const int code = ExitCodeOf([&] { Entries::HandOffCommand(*app, "LOGARGS one"); });

    EXPECT_EQ(code, c.handedOff ? 255 : -1);
    EXPECT_EQ(drive.Read("victim"), "keep me");
    if (drive.Exists("kept.bat")) {
      EXPECT_EQ(drive.Read("kept.bat"), "@echo off\r\nOLD\r\n") << "written through";
    }
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(drive / "tmp")) {
      names.push_back(e.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    std::string listing;
    for (const auto& n : names) listing += (listing.empty() ? "" : " ") + n;
    EXPECT_EQ(listing, c.handedOff ? "lor.bat lor.hst lor.run" : c.left);
    if (c.handedOff) {
      // The run record names the very batch file written.
      struct stat bat {};
      ASSERT_EQ(::lstat((drive / "tmp/lor.bat").c_str(), &bat), 0);
      EXPECT_EQ(drive.Read("tmp/lor.run"), "lor.bat " + std::to_string(bat.st_dev) + " " +
                                               std::to_string(bat.st_ino) + "\r\nkind viewer\r\n");
      for (const char* name : {"tmp/lor.hst", "tmp/lor.bat", "tmp/lor.run"}) {
        struct stat st {};
        ASSERT_EQ(::lstat((drive / name).c_str(), &st), 0) << name;
        EXPECT_TRUE(S_ISREG(st.st_mode)) << name;
        EXPECT_EQ(st.st_mode & 0777, 0600u) << name;
      }
      EXPECT_EQ(drive.Read("tmp/lor.bat"), "@echo off\r\nLOGARGS one\r\n");
      EXPECT_EQ(drive.Read("tmp/lor.hst").size(), 2714u);
    } else {
      EXPECT_EQ(drive.Read("log"), "one\n--\n") << "the command ran here";
    }
  }
}

}  // namespace

// TEMP is held by its descriptor from the start: renamed away and another
// directory put in its place, the hand-off still goes into the one held, and
// nothing reaches the new one. The run record tells a Program entry's command
// from a viewer's.
TEST_F(Opening, HandOffGoesIntoTheDirectoryHeldFromTheStart) {
  struct Row {
    Dos::CommandKind kind;
    const char* recorded;
  };
  for (const Row& row : {Row{Dos::CommandKind::kViewer, "kind viewer"},
                         Row{Dos::CommandKind::kProgram, "kind program"}}) {
    SCOPED_TRACE(row.recorded);
    std::filesystem::remove_all(drive / "tmp");
    std::filesystem::remove_all(drive / "moved");
    ::mkdir((drive / "tmp").c_str(), 0700);
    Start({{"TEMP", drive / "tmp"}});
    ASSERT_EQ(::rename((drive / "tmp").c_str(), (drive / "moved").c_str()), 0);
    ::mkdir((drive / "tmp").c_str(), 0777);
    EXPECT_EQ(ExitCodeOf([&] { Entries::HandOffCommand(*app, "LOGARGS one", row.kind); }), 255);
    EXPECT_TRUE(std::filesystem::is_empty(drive / "tmp"));
    EXPECT_EQ(drive.Read("moved/lor.bat"), "@echo off\r\nLOGARGS one\r\n");
    const std::string run = drive.Read("moved/lor.run");
    EXPECT_TRUE(run.ends_with(std::string("\r\n") + row.recorded + "\r\n")) << run;
  }
}

// lor19 started by lor hands off only into the directory lor made for the
// session, told by its identity; any other TEMP ends the start at once.
TEST_F(Opening, AStartWhoseTempIsNotTheSessionDirectoryRunsNothing) {
  ::mkdir((drive / "tmp").c_str(), 0700);
  ::mkdir((drive / "other").c_str(), 0700);
  struct stat made {};
  ASSERT_EQ(::stat((drive / "tmp").c_str(), &made), 0);
  const std::string identity = std::to_string(made.st_dev) + ":" + std::to_string(made.st_ino);
  struct Row {
    const char* temp;
    const char* identity;
    bool starts;
  };
  const Row rows[] = {{"tmp", identity.c_str(), true},
                      {"other", identity.c_str(), false},
                      {"tmp", "1:1", false},
                      {"tmp", "nonsense", false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.temp) + " " + row.identity);
    int code = ExitCodeOf([&] {
      Start({{"TEMP", drive / row.temp}, {Dos::kSessionVariable, row.identity}});
    });
    EXPECT_EQ(code, row.starts ? -1 : 1);
  }
}
