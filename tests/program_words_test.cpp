// The words of a Program entry: the first is the program, the others its
// arguments, passed as written unless they name a file beside the database.
#include "entries/program_words.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <string>

#include "db/filelib2.h"
#include "db/lorlib.h"
#include "tests/support/rig.h"

namespace {

struct ProgramWords : testing::Test, LorTest::Rig {
  void SetUp() override {
    ::mkdir(OnDrive("sub").c_str(), 0755);
    Write("sub/tool");
    Write("sub/notes.txt");
    Write("sub/-l");  // a file named like an option is no reason to map "-l"
    Write("sub/Read.Me");
  }
  void Write(std::string_view relative) { std::ofstream(OnDrive(relative)) << "x\n"; }
};

TEST_F(ProgramWords, FirstWordIsTheProgramTheRestAsWrittenOrBesideTheDatabase) {
  struct Row {
    const char* file;
    const char* command;
  };
  const Row rows[] = {
      // bare commands, options and plain words pass as written
      {"ls -l /tmp", "ls -l /tmp"},
      {"info coreutils", "info coreutils"},
      {"echo hello /tmp/x", "echo hello /tmp/x"},
      {"  ls   -a  ", "ls -a"},
      {"ls", "ls"},
      // the entry's own program and files beside the database become paths
      {"tool", "C:\\sub\\tool"},
      {"tool -x notes.txt", "C:\\sub\\tool -x C:\\sub\\notes.txt"},
      {"less NOTES.TXT", "less C:\\sub\\NOTES.TXT"},  // found ignoring case, as the file layer does
      {"less read.me", "less C:\\sub\\read.me"},
      {"less missing.txt", "less missing.txt"},
      // a pattern that would match files beside the database names none
      {"echo * note?.txt tool*", "echo * note?.txt tool*"},
      // a path of the user's own is left for the runner to map
      {"grep x C:\\sub\\notes.txt", "grep x C:\\sub\\notes.txt"},
      {"less ~/notes/x", "less ~/notes/x"},
      {"less /etc/hostname", "less /etc/hostname"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(Entries::ProgramCommand(app.fs, row.file, "C:\\sub\\sub.lor"), row.command)
        << "File '" << row.file << "'";
  }
}

// What reaches the program: the runner looks the first word up and maps
// only the words the command names as paths.
TEST_F(ProgramWords, TheProgramGetsItsWordsAsWritten) {
  LoggingScript("logargs");
  const std::string command =
      Entries::ProgramCommand(app.fs, "logargs -l notes.txt /tmp hello", "C:\\sub\\sub.lor");
  const Dos::RunResult run = host.RunCommandLine(command);
  EXPECT_TRUE(run.started) << run.reason;
  EXPECT_EQ(Log("logargs"), "-l " + OnDrive("sub/notes.txt") + " /tmp hello\n");
}

TEST_F(ProgramWords, MessagesNameTheHostPath) {
  EXPECT_EQ(Entries::ShownHostPath(host, "C:\\SUB\\READ.ME"), OnDrive("sub/Read.Me"));
  EXPECT_EQ(Entries::ShownHostPath(host, "C:\\sub\\none.txt"), OnDrive("sub/none.txt"));
  EXPECT_EQ(Entries::ShownHostPath(host, "D:\\x.txt"), "D:\\x.txt");  // no host path
}

}  // namespace

// A File kept as typed reaches the file it names: "~/" from $HOME, the case
// as written where two files differ only in case, and an older upper-cased
// File still through the case-blind lookup.
TEST(FilesAsTyped, HomeCaseAndOldUpperCasedFiles) {
  LorTest::TempDir home;
  home.Write("notes/Read.Me", "upper\n");
  home.Write("notes/read.me", "lower\n");
  LorTest::Rig rig(LorTest::WithEnv({{"HOME", home.path()}}));
  rig.Database("pages/lor.ini", {});
  std::ofstream(rig.OnDrive("pages/Intro.txt")) << "x\n";
  struct Row {
    const char* file;
    std::string host;  // what the file layer opens
  };
  const Row rows[] = {
      {"~/notes/Read.Me", home / "notes/Read.Me"},   {"~/notes/read.me", home / "notes/read.me"},
      {"~\\notes\\read.me", home / "notes/read.me"}, {"INTRO.TXT", rig.OnDrive("pages/Intro.txt")},
      {"intro.txt", rig.OnDrive("pages/Intro.txt")},
  };
  for (const Row& row : rows) {
    const std::string resolved = LorLib::EntryFilePath(row.file, "C:\\pages\\lor.ini");
    EXPECT_TRUE(FileLib2::FileExists(rig.app.fs, resolved)) << row.file;
    EXPECT_EQ(rig.host.MapPath(resolved), row.host) << row.file;
  }
}
