// Faults met in use, through the real program code on real files: a history
// file of every length up to a whole one, the hand-off into a TEMP that is
// full or read-only, and the database file of the level on screen deleted
// under the browser. Each gives the program's own answer, and no stored entry
// is lost or changed. (A read-only or full database medium under changes is
// covered by the change tests.)
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "browser/browser_loop.h"
#include "browser/screen.h"
#include "core/app.h"
#include "core/settings.h"
#include "entries/open_entry.h"
#include "tests/support/database.h"
#include "tests/support/rig.h"
#include "tests/support/scratch_mount.h"
#include "tests/support/temp_dir.h"
#include "tui/keys.h"

namespace {

using Env = std::map<std::string, std::string>;

using LorTest::ExitCodeOf;

// The program on this drive C: with these words and environment.
LorTest::RigOptions Program(const LorTest::TempDir& drive, std::vector<std::string> args, Env env) {
  LorTest::RigOptions o = LorTest::WithArgs(std::move(args)).Mouse().Drive(drive.path());
  o.env = std::move(env);
  return o;
}

// A history file written by the program's own hand-off from depth 2.
std::string WrittenHistory(const LorTest::TempDir& drive) {
  drive.Write("temp/.keep", "");
  LorTest::Rig p(Program(drive, {"-s", "ls"}, {{"TEMP", drive / "temp"}}));
  Lor19::LoadSettings(p.app);
  auto& st = p.app.st;
  st.path.depth = 2;
  st.path.levels[1].topic.name.Assign("Apps");
  st.path.levels[1].databaseFileName.Assign("C:\\apps.lor");
  st.path.levels[2].topic.name.Assign("Tools");
  st.path.levels[2].databaseFileName.Assign("C:\\tools.lor");
  st.path.levels[2].current.Set(3);
  st.savedArgumentLine.Assign("-S LS");
  EXPECT_EQ(ExitCodeOf([&] { Entries::HandOffCommand(p.app, "TRUE"); }), 255);
  return drive.Read("temp/lor.hst");
}

TEST(HistoryFile, EveryLengthShortOfAWholeRecordIsIgnored) {
  LorTest::TempDir drive;
  const std::string whole = WrittenHistory(drive);
  ASSERT_EQ(whole.size(), 2714u);
  for (std::size_t n = 0; n <= whole.size(); ++n) {
    drive.Write("temp/lor.hst", whole.substr(0, n));
    ::chmod((drive / "temp/lor.hst").c_str(), 0600);  // whatever the umask
    LorTest::Rig p(Program(drive, {"-f", "word"}, {{"TEMP", drive / "temp"}}));
    Lor19::LoadSettings(p.app);
    const auto& st = p.app.st;
    const bool restored = n == whole.size();
    ASSERT_EQ(st.found, restored) << "history file of " << n << " bytes";
    ASSERT_EQ(st.path.depth, restored ? 2 : 0) << "history file of " << n << " bytes";
    ASSERT_EQ(st.argumentLine.ToString(), restored ? "-S LS" : "-f word")
        << "history file of " << n << " bytes";
    if (!restored) {
      ASSERT_EQ(st.path.levels[0].databaseFileName.ToString(), "C:\\lor.ini")
          << "history file of " << n << " bytes";
    } else {
      EXPECT_EQ(st.path.levels[2].databaseFileName.ToString(), "C:\\tools.lor");
      EXPECT_EQ(st.path.levels[2].current.Get(), 3u);
    }
  }
}

// Names in TEMP are matched case-blind, the exact name first. With a case
// variant of the name standing beside the file (left by another system, or
// planted in a shared TEMP), the next start still resumes from the file the
// hand-off wrote: the reader asks for the name the writer used.
TEST(HistoryFile, TheNextStartReadsWhatTheHandOffWroteBesideACaseVariant) {
  LorTest::TempDir drive;
  const std::string written = WrittenHistory(drive);
  ASSERT_EQ(written.size(), 2714u);
  std::string variant = written;
  variant[0] = 0;  // depth 0
  drive.Write("temp/Lor.hst", variant);
  ::chmod((drive / "temp/Lor.hst").c_str(), 0600);
  LorTest::Rig p(Program(drive, {"-f", "word"}, {{"TEMP", drive / "temp"}}));
  Lor19::LoadSettings(p.app);
  EXPECT_TRUE(p.app.st.found);
  EXPECT_EQ(p.app.st.path.depth, 2);
  EXPECT_EQ(p.app.st.path.levels[2].databaseFileName.ToString(), "C:\\tools.lor");
}

// The hand-off into a TEMP whose files cannot be written: no exit with 255
// (the caller would run a missing batch file or resume from nothing), no
// hand-off file left behind, and the command runs at once instead.
class UnwritableTemp : public ::testing::Test {
 protected:
  void HandOff() {
    drive.Write("ran.sh", "#!/bin/sh\necho ran >>\"$(dirname \"$0\")/ran.log\"\n");
    ::chmod((drive / "ran.sh").c_str(), 0755);
    LorTest::Rig p(Program(drive, {"-s", "ls"}, {{"TEMP", drive / "temp"}}));
    Lor19::LoadSettings(p.app);
    code = ExitCodeOf([&] { Entries::HandOffCommand(p.app, "C:\\ran.sh"); });
    found = p.app.st.found;
  }
  void ExpectRanHere() {
    EXPECT_EQ(code, -1) << "no hand-off without its files";
    EXPECT_TRUE(found);
    EXPECT_EQ(drive.Exists("ran.log") ? drive.Read("ran.log") : "", "ran\n");
    EXPECT_FALSE(drive.Exists("temp/lor.hst"));
    EXPECT_FALSE(drive.Exists("temp/lor.bat"));
  }
  LorTest::TempDir drive;
  int code = 0;
  bool found = false;
};

TEST_F(UnwritableTemp, AFullMedium) {
  std::filesystem::create_directories(drive / "temp");
  LorTest::ScratchMount mount(drive / "temp", 4096);
  if (!mount.ok()) GTEST_SKIP() << "a full medium needs a mount: " << mount.why();
  // Fill it: the history file of 2714 bytes can no longer be written whole.
  drive.Write("temp/filler", std::string(4096, 'x'));
  HandOff();
  ExpectRanHere();
}

TEST_F(UnwritableTemp, AReadOnlyDirectory) {
  LorTest::ReadOnlyDir ro(drive / "temp");
  if (!ro.ready() || !ro.Seal()) GTEST_SKIP() << "no read-only directory here: " << ro.why();
  HandOff();
  ExpectRanHere();
}

// The database file of the level on screen is deleted by someone else while
// the browser shows it: the open file keeps serving the entries on screen, a
// delete then finds nothing to change and shows the level as it now stands
// (empty), the file is not made again from what is on screen, and the other
// databases stay as they were.
//
// The console's script does it in the middle of one browser run: reading F12
// deletes the file, reading F11 notes what the screen shows (both keys mean
// nothing to the browser).
TEST(DeletedWhileShown, TheLevelKeepsWorkingAndNothingElseChanges) {
  LorTest::Rig f;
  const LorTest::TempDir& dir = f.dir;
  f.Database("lor.ini", {LorTest::MakeEntry("Docs", "Documents", "docs.lor", LorLib::kTopic),
                         LorTest::MakeEntry("Keep", "Kept", "keep.lor", LorLib::kTopic)});
  f.Database("docs.lor", LorTest::NumberedEntries(40));
  f.Database("keep.lor", LorTest::NumberedEntries(3));
  const std::string rootBytes = dir.Read("lor.ini"), keepBytes = dir.Read("keep.lor");

  struct Seen {
    int depth;
    std::uint32_t current;
    std::string underBar;  // Name on the bar's row
    std::string message;   // in an open message box
  };
  std::vector<Seen> seen;
  f.backend.onKey = [&](int code) {
    if (code == Keys::kF12) ::unlink((dir / "docs.lor").c_str());
    if (code != Keys::kF11) return;
    const int row = 5 + static_cast<int>(f.Current() - f.First());
    seen.push_back({f.Depth(), f.Current(), f.Text(row, 11, 13), f.MessageShown()});
  };

  const int F11 = Keys::kF11;
  f.backend.PushKeys({Keys::kEnter, Keys::kF12, Keys::kDown, F11, Keys::kPgDn, F11, Keys::kCtrlPgDn,
                      F11, Keys::kCtrlPgUp, F11, Keys::kDel, 'Y', F11, F11, Keys::kEsc,
                      Keys::kEnter, F11});
  f.LoadSettings();
  f.SetUpBrowserScreen();
  EXPECT_FALSE(f.RunLoop()) << "the browser ended";

  const struct {
    const char* what;
    Seen want;
  } rows[] = {
      {"Down", {1, 2, "E02", ""}},
      {"PgDn", {1, 18, "E18", ""}},
      {"Ctrl PgDn", {1, 40, "E40", ""}},
      {"Ctrl PgUp", {1, 1, "E01", ""}},
      // The delete finds no file to write: the entry chosen is gone, which
      // the message box says over the list as it stood; then the list is
      // drawn again from the database as it now stands (none), and nothing
      // is written.
      {"Del, Y", {1, 1, "E01", "Entry No Longer There"}},
      {"the message box closed", {1, 1, "   ", ""}},
      {"up and into the topic again: an empty level", {1, 1, "   ", ""}},
  };
  ASSERT_EQ(seen.size(), std::size(rows));
  for (std::size_t i = 0; i < seen.size(); ++i) {
    const Seen& got = seen[i];
    const Seen& want = rows[i].want;
    EXPECT_EQ(got.depth, want.depth) << rows[i].what;
    EXPECT_EQ(got.current, want.current) << rows[i].what;
    EXPECT_EQ(got.underBar, want.underBar) << rows[i].what;
    EXPECT_EQ(got.message, want.message) << rows[i].what;
  }
  EXPECT_FALSE(dir.Exists("docs.lor")) << "not made again from the screen";
  EXPECT_EQ(dir.Read("lor.ini"), rootBytes);
  EXPECT_EQ(dir.Read("keep.lor"), keepBytes);
}

}  // namespace
