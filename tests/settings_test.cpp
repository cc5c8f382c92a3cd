// Settings and environment: the command line, the templates, the flags, and the
// restore from a history file written by an independent packer, or not from one
// that is not this user's alone.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/app.h"
#include "core/settings.h"
#include "tests/support/database.h"
#include "tests/support/rig.h"
#include "tests/support/temp_dir.h"

namespace {

using Env = std::map<std::string, std::string>;

// Fixture for the tests of LoadSettings and DetectMouse. A test first puts any history file into
// the temporary directory, then calls Start, and then calls the loader itself, so it can spoil
// fields of the state in between. Start may be called again in one test, as the loops over rows
// do, and each call gives a state that shares nothing but the directory with the one before.
class Settings : public ::testing::Test {
 protected:
  // Builds the program's state for a start with these words and this
  // environment, on a console with a mouse unless told otherwise.
  Lor19::App& Start(std::vector<std::string> args, Env env, bool mouse = true) {
    // The drive is the same temporary directory that holds temp/, so files a test writes with tmp
    // are within the program's reach.
    LorTest::RigOptions o = LorTest::WithArgs(std::move(args)).Mouse(mouse).Drive(tmp.path());
    o.env = std::move(env);
    // This destroys the rig of an earlier Start, and with it the App that call returned. A
    // reference must not be used past the next Start, so the loops below bind a new one in every
    // pass.
    rig = std::make_unique<LorTest::Rig>(o);
    return rig->app;
  }
  // Gives the path only. The directory comes into being with WriteHistory, which must run first in
  // a test that expects something to be found there.
  std::string TempDir() { return tmp / "temp"; }
  // A history file from tests/support/lor_pack.py.
  void WriteHistory(const std::string& lines, const std::string& fileName = "lor.hst") {
    // The placeholder makes sure that temp/ exists before the packer is told to write into it.
    tmp.Write("temp/.keep", "");
    bool ok = false;
    LorTest::RunLorPack({"history", tmp / ("temp/" + fileName)}, lines, ok);
    // A fatal assertion leaves only the function it stands in, here this helper. The calling test
    // goes on, with the failure recorded.
    ASSERT_TRUE(ok) << "python3 tests/support/lor_pack.py failed";
    ::chmod((tmp / ("temp/" + fileName)).c_str(), 0600);  // whatever the umask
  }

  // Declared before rig so that it is destroyed after it: the directory outlives the program state
  // that uses it.
  LorTest::TempDir tmp;
  std::unique_ptr<LorTest::Rig> rig;
};

// What a start without a restored history must look like: only level 0 is in use, it stands at row
// 1, and found is false. The checks are non-fatal, so one run reports every field that is off.
void ExpectFreshRoot(const Lor19::ProgramState& st) {
  EXPECT_EQ(st.path.depth, 0);
  const auto& root = st.path.levels[0];
  EXPECT_EQ(root.topic.name, "Topics List");
  EXPECT_EQ(root.topic.file, "C:\\lor.ini");
  EXPECT_EQ(root.databaseFileName, "C:\\lor.ini");
  EXPECT_EQ(root.current.Get(), 1u);
  EXPECT_EQ(root.first.Get(), 1u);
  EXPECT_FALSE(st.found);
}

TEST_F(Settings, AStartWithoutEnvironment) {
  auto& a = Start({"-f", "ls"}, {}, false);
  auto& st = a.st;
  // Left over from before: LoadSettings sets each of these.
  st.found = true;
  // The opposite of the expected result, as with the other values planted here; a field the loader
  // skipped would fail its check below.
  st.changesAllowed = false;
  a.pointer.hiddenByTyping = true;
  a.screen.lastShownType = 3;
  st.path.depth = 4;

  Lor19::LoadSettings(a);
  // The words are joined with a single space, and the count is of words: "-f" and "ls" make 2.
  EXPECT_EQ(st.argumentLine, "-f ls");
  EXPECT_EQ(st.argumentCount, 2);
  EXPECT_EQ(st.savedArgumentLine, "-f ls");
  EXPECT_EQ(st.rootDatabasePath, "C:\\lor.ini");
  EXPECT_EQ(st.viewerTemplate, "Read %f %i");
  EXPECT_EQ(st.editorTemplate, "EDIT %f");
  EXPECT_FALSE(a.screen.windir);
  EXPECT_FALSE(st.tempSet);
  EXPECT_TRUE(st.temporaryDirectory.Empty());
  EXPECT_FALSE(a.pointer.present);
  EXPECT_FALSE(a.pointer.hiddenByTyping);
  EXPECT_TRUE(st.changesAllowed);
  EXPECT_EQ(a.screen.colourScheme, Lor19::ColourScheme::kDefault);
  EXPECT_EQ(a.screen.lastShownType, Lor19::kNoTypeShown);
  ExpectFreshRoot(st);
}

TEST_F(Settings, TheEnvironmentIsMatchedExactlyAndCutAt128) {
  // 205 characters in all. Cut at 128, "VIEW " and 123 of the 200 v's remain.
  std::string longViewer = "VIEW " + std::string(200, 'v');
  struct Case {
    const char* what;
    Env env;
    std::string viewer, editor;
    bool windir, tempSet;
  } cases[] = {
      {"templates set",
       {{"VIEWER", "less %f"}, {"EDITOR", "vi %f"}},
       "less %f",
       "vi %f",
       false,
       false},
      {"a long viewer",
       {{"VIEWER", longViewer}},
       longViewer.substr(0, 128),
       "EDIT %f",
       false,
       false},
      {"names in another case",
       {{"viewer", "x"}, {"Editor", "y"}, {"WINDIR", "w"}, {"temp", "t"}},
       "Read %f %i",
       "EDIT %f",
       false,
       false},
      {"windir set but empty", {{"windir", ""}}, "Read %f %i", "EDIT %f", true, false},
      {"TEMP set", {{"TEMP", "/tmp/x"}}, "Read %f %i", "EDIT %f", false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto& a = Start({}, c.env);
    Lor19::LoadSettings(a);
    EXPECT_EQ(a.st.viewerTemplate.View(), c.viewer);
    EXPECT_EQ(a.st.editorTemplate.View(), c.editor);
    // Being set is what counts, not the value: an empty windir gives true, while WINDIR in
    // capitals gives false.
    EXPECT_EQ(a.screen.windir, c.windir);
    EXPECT_EQ(a.st.tempSet, c.tempSet);
    // The value is kept as given, with no separator added, and it stays empty when only a
    // lower-case temp is set.
    EXPECT_EQ(a.st.temporaryDirectory.View(), c.tempSet ? "/tmp/x" : "");
  }
}

TEST_F(Settings, DetectMouseWaitsForTheButtonsToBeReleased) {
  auto& a = Start({}, {});
  // The button state goes 1, 3, 0. A second button pressed during the wait must not end it; only
  // the state with none held does.
  rig->backend.PushMouse(1, 10, 5);
  rig->backend.PushMouse(3, 10, 5);
  rig->backend.PushMouse(0, 10, 5);
  a.pointer.hiddenByTyping = true;
  Lor19::DetectMouse(a);
  EXPECT_TRUE(a.pointer.present);
  // All three events have been taken. A wait that ended at the first or second would leave the
  // rest in the script, to be read later as input.
  EXPECT_TRUE(rig->backend.ScriptDone());
  EXPECT_FALSE(a.pointer.hiddenByTyping);
}

// Input for the packer, with tabs between the fields of a level. Depth is the index of the deepest
// level, so 3 means four levels. The row numbers all differ, so a swap of two fields or levels
// shows up. The count of 1 is below the two words of "-S LS", and changes is 0 where a fresh start
// allows them, so neither can pass by being worked out anew or left at its default.
const char* kDepth3 =
    "depth 3\n"
    "args -S LS\n"
    "count 1\n"
    "changes 0\n"
    "level 0\tTopics List\tC:\\lor.ini\t0\tC:\\lor.ini\t7\t2\n"
    "level 1\tdos\tdos.db\t0\tC:\\dos.db\t3\t1\n"
    "level 2\tunix\tunix\\unix.db\t0\tC:\\unix\\unix.db\t40\t25\n"
    "level 3\ttools\ttools.db\t0\tC:\\unix\\tools.db\t5\t4\n";

TEST_F(Settings, AHistoryFileRestoresEveryFieldAndReplacesTheCommandLine) {
  WriteHistory(kDepth3);
  std::string before = tmp.Read("temp/lor.hst");
  // Four words, none of them in the saved line, so any part of the command line that survived the
  // restore would be seen.
  auto& a = Start({"-f", "zzz", "-k", "yyy"}, {{"TEMP", TempDir()}});
  Lor19::LoadSettings(a);
  const auto& st = a.st;

  EXPECT_TRUE(st.found);
  EXPECT_EQ(st.path.depth, 3);
  EXPECT_EQ(st.argumentLine, "-S LS");
  EXPECT_EQ(st.savedArgumentLine, "-S LS");
  // The stored count, not the number of words in the restored line, which is 2.
  EXPECT_EQ(st.argumentCount, 1);
  EXPECT_FALSE(st.changesAllowed);
  EXPECT_EQ(st.temporaryDirectory.View(), TempDir());
  struct Level {
    const char* name;
    const char* file;
    const char* database;
    std::uint32_t current, first;
  } levels[] = {
      {"Topics List", "C:\\lor.ini", "C:\\lor.ini", 7, 2},
      {"dos", "dos.db", "C:\\dos.db", 3, 1},
      {"unix", "unix\\unix.db", "C:\\unix\\unix.db", 40, 25},
      {"tools", "tools.db", "C:\\unix\\tools.db", 5, 4},
  };
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE("level " + std::to_string(i));
    const auto& l = st.path.levels[i];
    EXPECT_EQ(l.topic.name, levels[i].name);
    EXPECT_EQ(l.topic.file, levels[i].file);
    EXPECT_EQ(l.databaseFileName, levels[i].database);
    EXPECT_EQ(l.current.Get(), levels[i].current);
    EXPECT_EQ(l.first.Get(), levels[i].first);
  }
  // Read, never changed or deleted.
  EXPECT_EQ(tmp.Read("temp/lor.hst"), before);
}

TEST_F(Settings, OnlyASavedWordOf1AllowsChanges) {
  // 2 catches a test for non-zero. 257 is 0x0101, whose low byte is 1, and catches a test that
  // reads only one byte of the word.
  for (int word : {0, 1, 2, 257}) {
    SCOPED_TRACE(word);
    WriteHistory("depth 0\nchanges " + std::to_string(word) + "\n");
    auto& a = Start({}, {{"TEMP", TempDir()}});
    Lor19::LoadSettings(a);
    EXPECT_TRUE(a.st.found);
    EXPECT_EQ(a.st.changesAllowed, word == 1);
  }
}

// A damaged count must not turn into searches for empty words; a count of 0
// (resume into the browser) and counts within the saved words stand.
TEST_F(Settings, ARestoredCountIsNeverAboveTheSavedWords) {
  // The result is the smaller of the stored count and the number of saved words: 9 with "-S LS"
  // becomes 2, 5 with no words becomes 0. The row "-S LS X" with 2 stays at 2, which shows that a
  // lower count is not raised to the three words.
  struct {
    const char* args;
    int stored, restored;
  } rows[] = {{"-S LS", 9, 2}, {"-S LS", 2, 2}, {"-S LS X", 2, 2}, {"-T TOOLS", 0, 0}, {"", 5, 0}};
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.args) + " / count " + std::to_string(row.stored));
    WriteHistory("depth 0\nargs " + std::string(row.args) + "\ncount " +
                 std::to_string(row.stored) + "\n");
    auto& a = Start({}, {{"TEMP", TempDir()}});
    Lor19::LoadSettings(a);
    EXPECT_EQ(a.st.argumentCount, row.restored);
  }
}

TEST_F(Settings, TheHistoryFileNameIgnoresCase) {
  WriteHistory(kDepth3, "LOR.HST");
  auto& a = Start({}, {{"TEMP", TempDir()}});
  Lor19::LoadSettings(a);
  EXPECT_TRUE(a.st.found);
  EXPECT_EQ(a.st.path.depth, 3);
}

TEST_F(Settings, WithoutTempNoHistoryFileIsLookedFor) {
  WriteHistory(kDepth3);
  tmp.Write("lor.hst", tmp.Read("temp/lor.hst"));  // beside the program, too
  // A good history file now stands in both places, so a fresh start can only mean that neither was
  // used.
  auto& a = Start({"-s", "ls"}, {});
  Lor19::LoadSettings(a);
  ExpectFreshRoot(a.st);
  EXPECT_EQ(a.st.argumentLine, "-s ls");
}

// A history file this program did not write whole: it is ignored, and the start
// goes on fresh from the command line.
TEST_F(Settings, AHistoryFileThatIsCutShortOrTooDeepIsIgnored) {
  WriteHistory(kDepth3);
  std::string good = tmp.Read("temp/lor.hst");
  // The cuts below are measured against this size: 2713 is one byte short of a whole record. If
  // the record's layout changes, they must change with it.
  ASSERT_EQ(good.size(), 2714u);
  std::string depth9 = good, depth10 = good, depth65535 = good;
  // The depth is the first two bytes, low byte first. The packed value is 3, so the high byte is
  // already 0 and setting the low one is enough.
  depth9[0] = 9;
  // One above the deepest level accepted, which the depth 9 row marks.
  depth10[0] = 10;
  depth65535[0] = depth65535[1] = '\xff';
  struct Case {
    const char* what;
    std::string bytes;
    bool restored;
    std::uint16_t depth;
  } cases[] = {
      {"empty", "", false, 0},
      {"depth only", good.substr(0, 2), false, 0},
      {"cut in the argument line", good.substr(0, 2600), false, 0},
      {"one byte short", good.substr(0, 2713), false, 0},
      {"depth 10", depth10, false, 0},
      {"depth 65535", depth65535, false, 0},
      {"depth 9", depth9, true, 9},
      {"bytes after the record", good + "junk", true, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    tmp.Write("temp/lor.hst", c.bytes);
    ::chmod((tmp / "temp/lor.hst").c_str(), 0600);
    auto& a = Start({"-f", "word"}, {{"TEMP", TempDir()}});
    Lor19::LoadSettings(a);
    EXPECT_EQ(a.st.found, c.restored);
    EXPECT_EQ(a.st.path.depth, c.depth);
    if (c.restored) {
      EXPECT_EQ(a.st.argumentLine, "-S LS");
    } else {
      ExpectFreshRoot(a.st);
      EXPECT_EQ(a.st.argumentLine, "-f word");
      EXPECT_EQ(a.st.argumentCount, 2);
      EXPECT_TRUE(a.st.changesAllowed);
    }
  }
}

// TEMP may be a directory that other users share: only a regular file of this
// user that no one else may write is resumed from. Anything else standing at
// the name is one line on standard error and a fresh start from the command
// line; the thing itself is left as it is, and a FIFO does not hold the start.
TEST_F(Settings, AHistoryFileNotOfThisUserAloneIsNotResumed) {
  // Packed under another name, so that each row can put what it likes at lor.hst and still have a
  // good file to copy or link to.
  WriteHistory(kDepth3, "own.hst");
  const std::string own = tmp / "temp/own.hst";
  const std::string name = tmp / "temp/lor.hst";
  struct Case {
    const char* what;
    std::function<bool()> plant;  // false: the row cannot be set up here
    const char* reason;           // after "not resuming from NAME: "; "" = resumed
  };
  // Each refused row breaks one rule and keeps the others. The link leads to a file that would be
  // accepted by itself, so the link alone is the reason. Mode 0620 adds writing for the group
  // only, 0606 for others only.
  const Case cases[] = {
      {"this user's own, mode 0600", [&] { return std::filesystem::copy_file(own, name); }, ""},
      {"a link to this user's own history file",
       [&] { return ::symlink(own.c_str(), name.c_str()) == 0; }, "it is a symbolic link"},
      {"a FIFO", [&] { return ::mkfifo(name.c_str(), 0600) == 0; }, "it is not a regular file"},
      {"a directory", [&] { return std::filesystem::create_directory(name); },
       "it is not a regular file"},
      {"writable by its group",
       [&] { return std::filesystem::copy_file(own, name) && ::chmod(name.c_str(), 0620) == 0; },
       "other users may write it"},
      {"writable by everyone",
       [&] { return std::filesystem::copy_file(own, name) && ::chmod(name.c_str(), 0606) == 0; },
       "other users may write it"},
      {"another user's (nobody's), readable by all",
       [&] {
         // The test for root comes first, so without it nothing is planted at all. Mode 0644 lets
         // no one but the owner write, which leaves ownership as the only ground for refusal.
         return ::geteuid() == 0 && std::filesystem::copy_file(own, name) &&
                ::chmod(name.c_str(), 0644) == 0 && ::chown(name.c_str(), 65534, 65534) == 0;
       },
       "it belongs to another user"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears whatever the last row left, a directory included. A symbolic link is removed itself
    // and not followed, so own.hst is still there for the rows after it.
    std::filesystem::remove_all(name);
    if (!c.plant()) {
      std::cout << "[  SKIPPED ] " << c.what << ": giving a file away needs root\n";
      continue;
    }
    auto& a = Start({"-f", "word"}, {{"TEMP", TempDir()}});
    // Capture has to begin before the load and is ended by GetCapturedStderr. The text is later
    // compared as a whole, so a second message would fail the row too.
    testing::internal::CaptureStderr();
    Lor19::LoadSettings(a);
    const std::string err = testing::internal::GetCapturedStderr();
    if (*c.reason == '\0') {
      EXPECT_TRUE(a.st.found);
      EXPECT_EQ(a.st.path.depth, 3);
      EXPECT_EQ(err, "");
      continue;
    }
    ExpectFreshRoot(a.st);
    EXPECT_EQ(a.st.argumentLine, "-f word");
    EXPECT_EQ(a.st.argumentCount, 2);
    EXPECT_EQ(err, "lor19: not resuming from " + name + ": " + c.reason + "\n");
    // symlink_status looks at the link itself. A check that followed it would find own.hst and say
    // nothing about whether the link is still there.
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(name)))
        << "what stood there is left as it was";
  }
}

}  // namespace
