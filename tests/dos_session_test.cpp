// Private directories on real directories in a temporary one: which places
// are safe to make them in, the fallback from one choice to the next, the
// removal by descriptors (links removed, never followed; a directory put in
// the place of the one held left alone), and the run record's text.
#include "db/dos_session.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace {

using LorTest::TempDir;

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(SafeBase, OnlyAPlaceNoOneElseCanRenameInIsSafe) {
  TempDir tmp;
  struct Row {
    const char* what;
    mode_t mode;
    bool otherOwner;  // owned by another user (needs root to make)
    const char* reason;
  };
  const Row rows[] = {
      {"this user's own, private", 0700, false, ""},
      {"this user's own, others may read", 0755, false, ""},
      {"group-writable", 0775, false, "other users may write it"},
      {"everyone may write", 0777, false, "other users may write it"},
      {"another user's, private", 0700, true, "it belongs to another user"},
      {"another user's, sticky and open", 01777, true, "it belongs to another user"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    if (row.otherOwner && ::geteuid() != 0) {
      std::cout << "SKIP: " << row.what << ": making another user's directory needs root\n";
      continue;
    }
    const std::string dir = tmp / (std::string("d") + std::to_string(&row - rows));
    ASSERT_EQ(::mkdir(dir.c_str(), 0700), 0);
    if (row.otherOwner) {
      ASSERT_EQ(::chown(dir.c_str(), 65534, 65534), 0);
    }
    ASSERT_EQ(::chmod(dir.c_str(), row.mode), 0);
    EXPECT_EQ(Dos::UnsafeBaseReason(dir), row.reason);
  }
  // A sticky directory of root's, as /tmp is, is safe for anyone.
  EXPECT_EQ(Dos::UnsafeBaseReason("/tmp"), "");
  EXPECT_EQ(Dos::UnsafeBaseReason(tmp / "missing"), "No such file or directory");
  std::ofstream(tmp / "file") << "x";
  EXPECT_EQ(Dos::UnsafeBaseReason(tmp / "file"), "it is not a directory");
}

TEST(PrivateDirectory, MadeInTheFirstSafeChoiceWithALineForEachPassedOver) {
  TempDir tmp;
  ::mkdir((tmp / "open").c_str(), 0777);
  ::chmod((tmp / "open").c_str(), 0777);
  ::mkdir((tmp / "mine").c_str(), 0700);
  std::vector<std::string> notes;
  auto note = [&](const std::string& line) { notes.push_back(line); };
  {
    std::optional<Dos::PrivateDirectory> dir = Dos::PrivateDirectory::Make(
        {{tmp / "open", "TEMP"}, {tmp / "missing", ""}, {tmp / "mine", "TMPDIR"}}, 115, note);
    ASSERT_TRUE(dir);
    EXPECT_EQ(dir->Path().substr(0, (tmp / "mine/lor-").size()), tmp / "mine/lor-");
    struct stat st {};
    ASSERT_EQ(::stat(dir->Path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_TRUE(dir->StillNamed());
  }
  EXPECT_TRUE(std::filesystem::is_empty(tmp / "mine")) << "removed when it goes";
  EXPECT_TRUE(std::filesystem::is_empty(tmp / "open"));
  EXPECT_EQ(notes, (std::vector<std::string>{
                       "cannot make a private directory in " + tmp / "open" +
                           " (TEMP): other users may write it; making it in " + tmp / "missing",
                       "cannot make a private directory in " + tmp / "missing" +
                           ": No such file or directory; making it in " + tmp / "mine"}));
  // A path too long for lor19, and no choice left.
  notes.clear();
  EXPECT_FALSE(Dos::PrivateDirectory::Make({{tmp / "mine", ""}}, 10, note));
  EXPECT_EQ(notes, (std::vector<std::string>{"cannot make a private directory in " + tmp / "mine" +
                                             ": its path is too long for lor19 or holds a blank"}));
}

// Everything in the directory goes, through its descriptor: a link is
// removed and what it leads to stays; a directory renamed away is emptied
// where it went, and the one put in its place is not touched.
TEST(PrivateDirectory, RemovalNeverLeavesTheDirectoryItHolds) {
  TempDir tmp;
  ::mkdir((tmp / "base").c_str(), 0700);
  ::mkdir((tmp / "precious").c_str(), 0700);
  std::ofstream(tmp / "precious/file") << "keep me";
  for (bool swapped : {false, true}) {
    SCOPED_TRACE(swapped ? "renamed away and replaced" : "in place");
    std::optional<Dos::PrivateDirectory> dir =
        Dos::PrivateDirectory::Make({{tmp / "base", ""}}, 115, [](const std::string&) {});
    ASSERT_TRUE(dir);
    const std::string path = dir->Path();
    std::filesystem::create_directories(path + "/sub/deeper");
    std::ofstream(path + "/sub/deeper/f") << "x";
    std::ofstream(path + "/lor.bat") << "x";
    std::filesystem::create_directory_symlink(tmp / "precious", path + "/link");
    std::filesystem::create_symlink(tmp / "precious/file", path + "/sub/filelink");
    if (swapped) {
      ASSERT_EQ(::rename(path.c_str(), (tmp / "moved").c_str()), 0);
      ASSERT_EQ(::mkdir(path.c_str(), 0777), 0);
      std::ofstream(path + "/theirs") << "planted";
      EXPECT_FALSE(dir->StillNamed());
    }
    dir->Remove();
    EXPECT_EQ(Read(tmp / "precious/file"), "keep me");
    if (swapped) {
      EXPECT_EQ(Read(path + "/theirs"), "planted");
      EXPECT_TRUE(std::filesystem::is_empty(tmp / "moved"));
      std::filesystem::remove_all(path);
      std::filesystem::remove_all(tmp / "moved");
    }
    EXPECT_TRUE(std::filesystem::is_empty(tmp / "base"));
  }
}

TEST(RunRecord, ReadsOnlyTheLinesItWrites) {
  const Dos::RunRecord record{{2049, 1234567}, Dos::CommandKind::kProgram, std::nullopt};
  const std::vector<std::string> lines = Dos::RunRecordLines(record);
  ASSERT_EQ(lines, (std::vector<std::string>{"lor.bat 2049 1234567", "kind program"}));
  // The find word rides on a third line; one that would break its line is
  // left out.
  EXPECT_EQ(Dos::RunRecordLines({{1, 2}, Dos::CommandKind::kViewer, "O_NOFOLLOW"}),
            (std::vector<std::string>{"lor.bat 1 2", "kind viewer", "find O_NOFOLLOW"}));
  EXPECT_EQ(Dos::RunRecordLines({{1, 2}, Dos::CommandKind::kViewer, "a\nb"}).size(), 2u);
  EXPECT_EQ(Dos::RunRecordLines({{1, 2}, Dos::CommandKind::kViewer, ""}).size(), 2u);
  struct Row {
    const char* text;
    bool valid;
    Dos::CommandKind kind;
    const char* find;
  };
  const Row rows[] = {
      {"lor.bat 2049 1234567\r\nkind program\r\n", true, Dos::CommandKind::kProgram, nullptr},
      {"lor.bat 2049 1234567\nkind viewer\n", true, Dos::CommandKind::kViewer, nullptr},
      {"lor.bat 2049 1234567\nkind viewer\nfind sock\n", true, Dos::CommandKind::kViewer, "sock"},
      {"lor.bat 2049 1234567\r\nkind program", false, {}, nullptr},  // cut short
      {"lor.bat 2049 1234567\r\nkind shell\r\n", false, {}, nullptr},
      {"lor.bat 2049\r\nkind viewer\r\n", false, {}, nullptr},
      {"lor.bat 2049 12x\r\nkind viewer\r\n", false, {}, nullptr},
      {"other.bat 2049 1\r\nkind viewer\r\n", false, {}, nullptr},
      {"lor.bat 2049 1\r\nkind viewer\r\nmore\r\n", false, {}, nullptr},
      {"lor.bat 2049 1\r\nkind viewer\r\nfind \r\n", false, {}, nullptr},
      {"lor.bat 2049 1\nkind viewer\nfind a\nfind b\n", false, {}, nullptr},
      {"", false, {}, nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    const std::optional<Dos::RunRecord> read = Dos::ParseRunRecord(row.text);
    ASSERT_EQ(read.has_value(), row.valid);
    if (!read) continue;
    EXPECT_EQ(read->kind, row.kind);
    EXPECT_EQ(read->batch, (Dos::Identity{2049, row.valid ? 1234567u : 0u}));
    EXPECT_EQ(read->find, row.find ? std::optional<std::string>(row.find) : std::nullopt);
  }
}

}  // namespace
