// The file layer and the file utilities on real files in a temporary directory.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "db/filelib2.h"
#include "db/filesys2.h"
#include "tests/support/scratch_mount.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace FileSys2;

class FileLayer : public ::testing::Test {
 public:
  LorTest::TempDir tmp;
  Dos::Host host{tmp.path(), "lor19", {}, {}};
  FileSystem fs{host};
};

// The names in a directory, sorted, joined by blanks.
std::string Listing(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    names.push_back(e.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  std::string s;
  for (const auto& n : names) s += (s.empty() ? "" : " ") + n;
  return s;
}

int OpenDescriptors() {
  int n = 0;
  for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) {
    (void)e;
    ++n;
  }
  return n;
}

struct OpenCase {
  const char* what;
  std::string name;
  bool readOnly;
  bool create;
  FileResult result;
  bool atEnd;
  bool created;
};

TEST_F(FileLayer, OpenFileResults) {
  tmp.Write("data.db", "12345");
  tmp.Write("sub/file.txt", "abc");
  std::filesystem::create_directories(tmp / "adir");
  // No write bit for anyone: the DOS read-only attribute, refused even to root.
  tmp.Write("locked.db", "abc");
  ::chmod((tmp / "locked.db").c_str(), 0444);
  const OpenCase cases[] = {
      {"read-only file for writing", "C:\\locked.db", false, true, fileAccessDenied, false, false},
      {"read-only file for reading", "C:\\locked.db", true, false, fileOk, false, false},
      {"existing file, read and write", "C:\\data.db", false, false, fileOk, false, false},
      {"existing file, read only", "C:\\data.db", true, false, fileOk, false, false},
      {"name in another case", "C:\\SUB\\FILE.TXT", true, false, fileOk, false, false},
      {"host path", tmp / "data.db", true, false, fileOk, false, false},
      {"missing file", "C:\\missing.db", false, false, fileNotFound, false, false},
      {"missing file, read only, create", "C:\\new1.db", true, true, fileOk, true, true},
      {"missing file, create", "C:\\new2.db", false, true, fileOk, true, true},
      {"missing directory", "C:\\nodir\\x.db", false, false, fileNoPath, false, false},
      {"missing directory, create", "C:\\nodir\\x.db", false, true, fileNoPath, false, false},
      {"a file used as a directory", "C:\\data.db\\x", false, true, fileNoPath, false, false},
      {"directory for reading", "C:\\adir", true, false, fileAccessDenied, false, false},
      {"directory for writing", "C:\\adir", false, true, fileAccessDenied, false, false},
      {"another drive", "D:\\data.db", true, true, fileNotFound, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.what) + ": " + c.name);
    FileRec f;
    f.atEnd = !c.atEnd;  // the open must set both flags
    f.created = !c.created;
    fs.readOnlyOpen = c.readOnly;
    fs.OpenFile(f, c.name, c.create);
    EXPECT_EQ(f.result, c.result);
    EXPECT_EQ(f.IsOpen(), c.result == fileOk);
    if (c.result == fileOk) {
      EXPECT_EQ(f.atEnd, c.atEnd);
      EXPECT_EQ(f.created, c.created);
    }
    fs.CloseFile(f);
  }
  EXPECT_EQ(tmp.Read("new2.db"), "");
  EXPECT_FALSE(tmp.Exists("nodir"));
  EXPECT_FALSE(fs.DeleteFile("C:\\locked.db")) << "DOS deletes no read-only file";
  EXPECT_EQ(tmp.Read("locked.db"), "abc");
}

// Creating is exclusive: a link standing at the name is never followed to make
// a file elsewhere (one planted in a shared directory, say), while a link to a
// file that exists opens that file as before.
TEST_F(FileLayer, CreateNeverFollowsALinkToMakeAFile) {
  tmp.Write("real.db", "abc");
  ASSERT_EQ(::symlink((tmp / "elsewhere.db").c_str(), (tmp / "dangling.db").c_str()), 0);
  ASSERT_EQ(::symlink((tmp / "real.db").c_str(), (tmp / "linked.db").c_str()), 0);
  FileRec f;
  fs.OpenFile(f, "C:\\dangling.db", true);
  EXPECT_EQ(f.result, fileAccessDenied);
  EXPECT_FALSE(f.IsOpen());
  EXPECT_FALSE(tmp.Exists("elsewhere.db"));
  fs.OpenFile(f, "C:\\linked.db", true);
  EXPECT_EQ(f.result, fileOk);
  EXPECT_FALSE(f.created);
  fs.CloseFile(f);
}

// An open for writing (a change to a database, a create) follows a link only
// when no one else can have put it there: the user's own (or root's) in a
// directory that no one else may write. A link in a group-writable catalogue,
// or one another user owns, is refused, and the file it leads to is left as
// it was; so is a trusted link that leads on to one of those. Reading still
// goes through any link.
TEST_F(FileLayer, AWriteFollowsOnlyALinkNoOneElseCouldHavePlanted) {
  struct Row {
    const char* what;
    mode_t dirMode;
    bool otherOwner;  // the link belongs to another user (needs root to make)
    mode_t hopMode;   // when not 0: the link leads on to a second one, in a
                      // directory of this mode, and that one to the file
    bool followed;
  };
  const Row rows[] = {
      {"the user's own link in a private directory", 0755, false, 0, true},
      {"the user's own link in a group-writable catalogue", 02775, false, 0, false},
      {"the user's own link in a directory everyone may write", 01777, false, 0, false},
      {"another user's link in a private directory", 0755, true, 0, false},
      {"the user's own link on to another in a private directory", 0755, false, 0755, true},
      {"the user's own link on to one in a group-writable catalogue", 0755, false, 02775, false},
  };
  tmp.Write("victim.db", "precious");
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    if (row.otherOwner && ::geteuid() != 0) {
      std::cout << "SKIP: " << row.what << ": making another user's link needs root\n";
      continue;
    }
    std::filesystem::remove_all(tmp / "cat");
    std::filesystem::remove_all(tmp / "hop");
    ::mkdir((tmp / "cat").c_str(), 0700);
    ::chmod((tmp / "cat").c_str(), row.dirMode);
    const std::string link = tmp / "cat/lor.ini";
    if (row.hopMode != 0) {
      // Relative links, each read from its own directory.
      ::mkdir((tmp / "hop").c_str(), 0700);
      ::chmod((tmp / "hop").c_str(), row.hopMode);
      ASSERT_EQ(::symlink("../victim.db", (tmp / "hop/lor.ini").c_str()), 0);
      ASSERT_EQ(::symlink("../absent.db", (tmp / "hop/new.lor").c_str()), 0);
      ASSERT_EQ(::symlink("../hop/lor.ini", link.c_str()), 0);
      ASSERT_EQ(::symlink("../hop/new.lor", (tmp / "cat/new.lor").c_str()), 0);
    } else {
      ASSERT_EQ(::symlink((tmp / "victim.db").c_str(), link.c_str()), 0);
      ASSERT_EQ(::symlink((tmp / "absent.db").c_str(), (tmp / "cat/new.lor").c_str()), 0);
    }
    if (row.otherOwner) {
      ASSERT_EQ(::lchown(link.c_str(), 65534, 65534), 0);
      ASSERT_EQ(::lchown((tmp / "cat/new.lor").c_str(), 65534, 65534), 0);
    }
    for (bool create : {false, true}) {
      FileRec f;
      fs.readOnlyOpen = false;
      fs.OpenFile(f, "C:\\cat\\lor.ini", create);
      EXPECT_EQ(f.result, row.followed ? fileOk : fileAccessDenied) << "create " << create;
      if (f.IsOpen()) fs.CloseFile(f);
      // A link to nothing is no way to create a file elsewhere either.
      fs.OpenFile(f, "C:\\cat\\new.lor", create);
      EXPECT_EQ(f.result, create || !row.followed ? fileAccessDenied : fileNotFound)
          << "create " << create;
      EXPECT_FALSE(tmp.Exists("absent.db"));
    }
    FileRec f;
    fs.readOnlyOpen = true;
    fs.OpenFile(f, "C:\\cat\\lor.ini", false);
    EXPECT_EQ(f.result, fileOk) << "reading goes through the link";
    fs.CloseFile(f);
    fs.readOnlyOpen = false;
    EXPECT_EQ(tmp.Read("victim.db"), "precious");
  }
}

// A named pipe where a database is looked for (a topic's File naming one) is
// no file to read: the open says so at once instead of waiting for a writer,
// which would hold the browser and a find over the tree for ever. A helper
// opens the writing end for a few seconds, so that an open that waits ends
// (with the pipe open) instead of hanging the test.
TEST_F(FileLayer, ANamedPipeIsNoFileToReadAndOpeningItDoesNotWait) {
  const std::string pipe = tmp / "pipe.lor";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
  std::atomic<bool> done{false};
  std::thread writer([&] {
    for (int i = 0; i < 50 && !done; ++i) {
      const int fd = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (fd >= 0) {
        ::close(fd);
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  });
  FileRec f;
  fs.readOnlyOpen = true;
  const auto before = std::chrono::steady_clock::now();
  fs.OpenFile(f, "C:\\pipe.lor", false);
  const auto waited = std::chrono::steady_clock::now() - before;
  done = true;
  writer.join();
  EXPECT_EQ(f.result, fileAccessDenied);
  EXPECT_FALSE(f.IsOpen());
  EXPECT_LT(waited, std::chrono::seconds(1));
  fs.CloseFile(f);
}

TEST_F(FileLayer, OpenNeverShortensAnExistingFile) {
  tmp.Write("keep.txt", "0123456789");
  FileRec f;
  fs.OpenFile(f, "C:\\keep.txt", true);
  ASSERT_EQ(f.result, fileOk);
  EXPECT_FALSE(f.created);
  fs.WriteBlock(f, "ab", 2);
  fs.CloseFile(f);
  EXPECT_EQ(tmp.Read("keep.txt"), "ab23456789");
}

TEST_F(FileLayer, ReadWriteAndPosition) {
  FileRec f;
  fs.OpenFile(f, "C:\\rw.bin", true);
  ASSERT_EQ(f.result, fileOk);

  char buf[8] = "XXXXXXX";
  fs.ReadBlock(f, buf, 4);  // an empty file
  EXPECT_EQ(f.result, fileOk);
  EXPECT_EQ(f.lastCount, 0);
  EXPECT_TRUE(f.atEnd);
  EXPECT_STREQ(buf, "XXXXXXX");

  fs.WriteBlock(f, "abcdef", 6);  // at the end: the file grows
  EXPECT_EQ(f.result, fileOk);
  EXPECT_EQ(f.lastCount, 6);
  fs.SetFilePos(f, 2);
  EXPECT_FALSE(f.atEnd);
  fs.WriteBlock(f, "ZZ", 2);  // in the middle: overwrites, same length
  fs.WriteBlock(f, "Y", 1);   // the position advanced past the last write
  EXPECT_EQ(tmp.Read("rw.bin"), "abZZYf");

  fs.SetFilePos(f, 1);
  fs.ReadBlock(f, buf, 3);
  EXPECT_EQ(std::string(buf, 3), "bZZ");
  EXPECT_FALSE(f.atEnd);
  fs.ReadBlock(f, buf, 4);  // two bytes left
  EXPECT_EQ(f.lastCount, 2);
  EXPECT_TRUE(f.atEnd);
  EXPECT_EQ(std::string(buf, 2), "Yf");
  fs.CloseFile(f);
  EXPECT_EQ(f.result, fileOk);
}

TEST_F(FileLayer, EveryTransferIsOneSystemCallAndSeekingNone) {
  tmp.Write("calls.bin", std::string(1000, 'x'));
  FileRec f;
  fs.OpenFile(f, "C:\\calls.bin", false);
  ASSERT_EQ(f.result, fileOk);
  char buf[122];
  std::uint64_t before = fs.systemCalls;
  fs.SetFilePos(f, 126);
  EXPECT_EQ(fs.systemCalls, before);
  fs.ReadBlock(f, buf, sizeof buf);
  EXPECT_EQ(fs.systemCalls, before + 1);
  fs.WriteBlock(f, buf, sizeof buf);
  EXPECT_EQ(fs.systemCalls, before + 2);
  fs.CloseFile(f);
}

TEST_F(FileLayer, ARecordThatIsNotOpenDoesNothingButSayFileNotOpen) {
  tmp.Write("x.bin", "abc");
  FileRec never;
  char buf[4] = "";
  std::uint64_t before = fs.systemCalls;
  fs.ReadBlock(never, buf, 3);
  EXPECT_EQ(never.result, fileNotOpen);
  fs.WriteBlock(never, "q", 1);
  EXPECT_EQ(never.result, fileNotOpen);
  fs.SetFilePos(never, 1);
  EXPECT_EQ(never.result, fileNotOpen);
  fs.CloseFile(never);
  EXPECT_EQ(never.result, fileNotOpen);
  EXPECT_EQ(fs.systemCalls, before);

  FileRec f;
  fs.OpenFile(f, "C:\\x.bin", false);
  fs.CloseFile(f);
  EXPECT_EQ(f.result, fileOk);
  fs.CloseFile(f);  // twice
  EXPECT_EQ(f.result, fileNotOpen);
  fs.WriteBlock(f, "q", 1);
  EXPECT_EQ(f.result, fileNotOpen);
  EXPECT_EQ(tmp.Read("x.bin"), "abc");
}

TEST_F(FileLayer, AHandleThePlatformRejectsIsFileNotOpen) {
  tmp.Write("x.bin", "abc");
  FileRec f;
  fs.OpenFile(f, "C:\\x.bin", false);
  ASSERT_EQ(f.result, fileOk);
  ::close(f.desc->handle);  // the handle goes stale behind the layer's back
  char buf[3];
  fs.ReadBlock(f, buf, 3);
  EXPECT_EQ(f.result, fileNotOpen);
  f.desc->handle = -1;  // nothing left for the destructor to close
}

TEST_F(FileLayer, TooManyOpenFilesIsFileLimit) {
  tmp.Write("x.bin", "abc");
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
  rlimit low = saved;
  low.rlim_cur = static_cast<rlim_t>(OpenDescriptors() + 3);
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
  std::vector<std::unique_ptr<FileRec>> files;
  FileResult last = fileOk;
  for (int i = 0; i < 10 && last == fileOk; ++i) {
    files.push_back(std::make_unique<FileRec>());
    fs.OpenFile(*files.back(), "C:\\x.bin", false);
    last = files.back()->result;
  }
  files.clear();
  ::setrlimit(RLIMIT_NOFILE, &saved);
  EXPECT_EQ(last, fileLimit);
}

TEST_F(FileLayer, ARecordLeftOpenIsClosedWithIt) {
  tmp.Write("x.bin", "abc");
  int before = OpenDescriptors();
  {
    FileRec f;
    fs.OpenFile(f, "C:\\x.bin", false);
    ASSERT_EQ(f.result, fileOk);
    EXPECT_EQ(OpenDescriptors(), before + 1);
  }
  EXPECT_EQ(OpenDescriptors(), before);
}

TEST_F(FileLayer, DeleteFile) {
  tmp.Write("Gone.TXT", "x");
  EXPECT_TRUE(fs.DeleteFile("C:\\gone.txt"));
  EXPECT_FALSE(tmp.Exists("Gone.TXT"));
  EXPECT_FALSE(fs.DeleteFile("C:\\gone.txt"));
  EXPECT_FALSE(fs.DeleteFile("D:\\gone.txt"));
}

// A read-only file for real (permission bits, or a read-only mount for root).
class ReadOnlyFile : public FileLayer {
 protected:
  void SetUp() override {
    if (!ro.ready()) GTEST_SKIP() << ro.why();
    tmp.Write("ro/locked.txt", "abc");
    if (!ro.Seal()) GTEST_SKIP() << ro.why();
  }
  LorTest::ReadOnlyDir ro{tmp / "ro"};
};

TEST_F(ReadOnlyFile, OpensForReadingOnly) {
  FileRec f;
  FileLib2::OpenForWriting(fs, f, "C:\\ro\\locked.txt", false);
  EXPECT_EQ(f.result, fileAccessDenied);
  EXPECT_FALSE(f.IsOpen());
  FileLib2::OpenForReading(fs, f, "C:\\ro\\locked.txt");
  EXPECT_EQ(f.result, fileOk);
  char buf[3];
  fs.ReadBlock(f, buf, 3);
  EXPECT_EQ(std::string(buf, 3), "abc");
  fs.CloseFile(f);
}

// A medium that fills up: tmpfs of one page.
using FullMedium = LorTest::FullMediumOn<FileLayer, &FileLayer::tmp>;

TEST_F(FullMedium, WritesThatDoNotFitAreShortWrites) {
  tmp.Write("small/f.bin", std::string(4090, 'x'));
  FileRec f;
  FileLib2::OpenForWriting(fs, f, "C:\\small\\f.bin", false);
  ASSERT_EQ(f.result, fileOk);
  fs.SetFilePos(f, 4090);
  char buf[20] = {};
  fs.WriteBlock(f, buf, 20);
  EXPECT_EQ(f.result, fileShortWrite);
  EXPECT_EQ(f.lastCount, 6);
  fs.WriteBlock(f, buf, 20);  // nothing fits any more
  EXPECT_EQ(f.result, fileShortWrite);
  EXPECT_EQ(f.lastCount, 0);
  fs.CloseFile(f);
}

TEST_F(FullMedium, AFreshTextFileThatDoesNotFitIsReported) {
  tmp.Write("small/filler", std::string(4090, 'x'));
  std::string longLine(100, 'a');
  EXPECT_EQ(FileLib2::WriteFreshTextFile(fs, "C:\\small\\lor.bat", {"@echo off", longLine}),
            fileShortWrite);
  EXPECT_EQ(Listing(tmp / "small"), "filler") << "the unfinished file is left behind";
}

// --- file utilities

TEST_F(FileLayer, FileExists) {
  tmp.Write(".hidden", "");
  tmp.Write("docs/Page.txt", "");
  struct Case {
    const char* name;
    bool exists;
  } cases[] = {
      {"C:\\docs", true},          {"C:\\docs\\page.txt", true}, {"C:\\.hidden", true},
      {"C:\\docs\\*.TXT", true},   {"C:\\docs\\*.bat", false},   {"C:\\docs\\none.txt", false},
      {"C:\\nodir\\x.txt", false}, {"D:\\docs", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FileLib2::FileExists(fs, c.name), c.exists) << c.name;
  }
}

TEST_F(FileLayer, WriteTextLineWritesEachByteOnItsOwnAndCrLf) {
  PasFun::Str<8> full("12345678");  // fills its array: no NUL
  struct Case {
    std::string_view text;
    std::string bytes;
  } cases[] = {
      {"@echo off", "@echo off\r\n"},
      {full.View(), "12345678\r\n"},
      {"", "\r\n"},
      {std::string_view("ab\0cd", 5), "ab\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text));
    fs.DeleteFile("C:\\line.txt");
    FileRec f;
    FileLib2::OpenForWriting(fs, f, "C:\\line.txt", true);
    std::uint64_t before = fs.systemCalls;
    FileLib2::WriteTextLine(fs, f, c.text);
    EXPECT_EQ(fs.systemCalls - before, c.bytes.size());
    fs.CloseFile(f);
    EXPECT_EQ(tmp.Read("line.txt"), c.bytes);
  }
}

TEST_F(FileLayer, WritingIntoALongerFileLeavesItsTailUnlessFreshlyWritten) {
  std::string old(40, '#');
  tmp.Write("lor.bat", old);
  FileRec f;
  FileLib2::OpenForWriting(fs, f, "C:\\lor.bat", true);
  FileLib2::WriteTextLine(fs, f, "ab");
  FileLib2::WriteTextLine(fs, f, "cd");
  fs.CloseFile(f);
  EXPECT_EQ(tmp.Read("lor.bat"), "ab\r\ncd\r\n" + old.substr(8));

  EXPECT_EQ(FileLib2::WriteFreshTextFile(fs, "C:\\LOR.BAT", {"@echo off", "less x"}), fileOk);
  // The old file is replaced whole, under its own name as names in another
  // case are reused, and nothing else is left in the directory.
  EXPECT_FALSE(tmp.Exists("LOR.BAT"));
  EXPECT_EQ(tmp.Read("lor.bat"), "@echo off\r\nless x\r\n");
  EXPECT_EQ(Listing(tmp.path()), "lor.bat");
  EXPECT_EQ(FileLib2::WriteFreshTextFile(fs, "C:\\nodir\\lor.bat", {"x"}), fileNoPath);
}

}  // namespace
