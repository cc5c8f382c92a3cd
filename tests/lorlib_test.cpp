// The entry database on real files in a temporary directory, checked with a
// reader of its own (tests/support/database.h) and an independent packer.
#include <fcntl.h>
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstdio>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "db/lorlib.h"
#include "tests/support/database.h"
#include "tests/support/scratch_mount.h"
#include "tests/support/temp_dir.h"

namespace {

using FileSys2::fileOk;
using LorLib::ChangeResult;
using LorLib::DatabaseFile;
using LorLib::Entry;
using LorTest::MakeEntry;
using Names = std::vector<std::string>;

std::string Joined(const Names& names) {
  std::string s;
  for (const auto& n : names) s += (s.empty() ? "" : ",") + n;
  return s;
}

std::vector<Entry> EntriesNamed(const Names& names) {
  std::vector<Entry> entries;
  for (const auto& n : names) entries.push_back(MakeEntry(n, "about " + n, n + ".txt"));
  return entries;
}

class Database : public ::testing::Test {
 protected:
  Database() { host.CaptureOutput(&output); }

  // Writes t.db with the entries and opens it (for writing unless told otherwise).
  void Start(const Names& names, bool forWriting = true) {
    LorTest::WriteDatabase(tmp / "t.db", EntriesNamed(names));
    db.Open(f, "C:\\t.db", forWriting ? LorLib::OpenMode::kChange : LorLib::OpenMode::kRead);
    ASSERT_EQ(f.result, fileOk);
  }
  LorTest::DatabaseFile Stored() { return LorTest::ReadDatabase(tmp / "t.db"); }
  Names StoredNames() { return LorTest::NamesOf(Stored().entries); }

 public:
  LorTest::TempDir tmp;
  std::string output;
  Dos::Host host{tmp.path(), "lor19", {}, {}};
  FileSys2::FileSystem fs{host};
  LorLib::Database db{fs, host};
  DatabaseFile f;
};

TEST(CompareNames, OrderFollowsTheTitleCaseForms) {
  struct Case {
    const char* a;
    const char* b;
    int order;
  } cases[] = {
      {"a_b", "ab", -1}, {"A_B", "AB", -1}, {"alpha", "Zeta", -1}, {"ab", "ab-x", -1},
      {"a-b", "A-B", 0}, {"ls", "LS", 0},   {"Ls", "lS", 0},       {"zeta", "Alpha", 1},
      {"b", "a", 1},     {"\xe9", "z", 1},  // 8-bit characters compare unsigned
      {"", "a", -1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LorLib::CompareNames(c.a, c.b), c.order) << c.a << " vs " << c.b;
  }
}

TEST_F(Database, AddEntryKeepsTheOrderAndRefusesATakenName) {
  struct Case {
    Names before;
    const char* name;
    bool stored;
    Names after;
  } cases[] = {
      {{"ls"}, "LS", false, {"ls"}},
      {{"b", "c"}, "a", true, {"a", "b", "c"}},
      {{"a", "b"}, "c", true, {"a", "b", "c"}},
      {{"a", "c", "d"}, "b", true, {"a", "b", "c", "d"}},
      {{"ab"}, "a_b", true, {"a_b", "ab"}},
      {{"Zeta"}, "alpha", true, {"alpha", "Zeta"}},
      {{"ab"}, "ab-x", true, {"ab", "ab-x"}},
      {{"a-b", "c"}, "A-B", false, {"a-b", "c"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Joined(c.before) + " + " + c.name);
    Start(c.before);
    std::string bytesBefore = tmp.Read("t.db");
    Entry e = MakeEntry(c.name, "new one", "new.txt", LorLib::kProgram);
    EXPECT_EQ(db.AddEntry(f, e), c.stored ? ChangeResult::kDone : ChangeResult::kNameTaken);
    fs.CloseFile(f);
    auto stored = Stored();
    EXPECT_EQ(LorTest::NamesOf(stored.entries), c.after);
    EXPECT_EQ(stored.count, c.after.size());
    EXPECT_EQ(f.count, c.after.size());
    if (!c.stored) {
      EXPECT_EQ(tmp.Read("t.db"), bytesBefore);
    }
    for (const auto& s : stored.entries) {  // every entry moved whole
      if (s.name == c.name) {
        EXPECT_EQ(s.description, "new one");
        EXPECT_EQ(s.Type(), LorLib::kProgram);
      } else {
        EXPECT_EQ(s.description.ToString(), "about " + s.name.ToString());
        EXPECT_EQ(s.file.ToString(), s.name.ToString() + ".txt");
      }
    }
  }
}

TEST_F(Database, FindEntryGivesTheEntryOrItsInsertionPoint) {
  Start({"b", "d", "f"}, false);
  struct Case {
    const char* key;
    std::uint32_t index;
    bool found;
  } cases[] = {
      {"a", 1, false}, {"b", 1, true}, {"c", 2, false}, {"D", 2, true},
      {"e", 3, false}, {"f", 3, true}, {"g", 4, false}, {"", 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    Entry key = MakeEntry(c.key);
    const LorLib::EntryPlace place = db.FindEntry(f, key);
    EXPECT_EQ(place.index, c.index);
    EXPECT_EQ(place.found, c.found);
    if (!c.found && c.index <= 3) {  // f stands at the entry returned
      Entry next;
      fs.ReadBlock(f, &next, sizeof next);
      EXPECT_EQ(next.name.ToString(), std::string(1, static_cast<char>('b' + 2 * (c.index - 1))));
    }
  }
}

TEST_F(Database, FindEntryReadsAboutLog2OfTheCount) {
  Names names;
  for (int i = 0; i < 1000; ++i) names.push_back("n" + std::to_string(10000 + i));
  Start(names, false);
  for (const char* key : {"n10000", "n10999", "n10500", "m", "z", "n10500x"}) {
    std::uint64_t before = fs.systemCalls;
    Entry e = MakeEntry(key);
    db.FindEntry(f, e);
    EXPECT_LE(fs.systemCalls - before, 11u) << key;
  }
}

TEST_F(Database, FindEntryOnAnEmptyDatabase) {
  db.Open(f, "C:\\new.db", LorLib::OpenMode::kCreateForChange);
  ASSERT_EQ(f.result, fileOk);
  EXPECT_TRUE(f.created);
  EXPECT_EQ(f.count, 0u);
  Entry key = MakeEntry("x");
  const LorLib::EntryPlace place = db.FindEntry(f, key);
  EXPECT_EQ(place.index, 1u);
  EXPECT_FALSE(place.found);
}

TEST_F(Database, ReplaceEntryOverwritesInPlace) {
  Start({"a", "ls", "z"});
  EXPECT_EQ(db.ReplaceEntry(f, MakeEntry("LS", "List files", "LS.TXT", LorLib::kLorPage)),
            ChangeResult::kDone);
  EXPECT_EQ(db.ReplaceEntry(f, MakeEntry("missing")), ChangeResult::kNoLongerThere);
  fs.CloseFile(f);
  auto stored = Stored();
  EXPECT_EQ(LorTest::NamesOf(stored.entries), (Names{"a", "LS", "z"}));
  EXPECT_EQ(stored.entries[1].description, "List files");
  EXPECT_EQ(stored.entries[1].file, "LS.TXT");
}

TEST_F(Database, DeleteEntry) {
  struct Case {
    Names before;
    std::uint32_t index;
    bool deleted;
    Names after;
  } cases[] = {
      {{"a", "b", "c"}, 2, true, {"a", "c"}},       {{"a", "b", "c"}, 1, true, {"b", "c"}},
      {{"a", "b", "c"}, 3, true, {"a", "b"}},       {{"a", "b", "c"}, 4, false, {"a", "b", "c"}},
      {{"a", "b", "c"}, 0, false, {"a", "b", "c"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Joined(c.before) + " - " + std::to_string(c.index));
    Start(c.before, false);
    EXPECT_EQ(db.DeleteEntry(f, c.index),
              c.deleted ? ChangeResult::kDone : ChangeResult::kNoLongerThere);
    auto stored = Stored();
    EXPECT_EQ(LorTest::NamesOf(stored.entries), c.after);
    EXPECT_EQ(f.count, c.after.size());
    // The file keeps its length: 4 + 3 x 122 bytes.
    EXPECT_EQ(stored.size, 370u);
    // f is open for reading again.
    ASSERT_TRUE(f.IsOpen());
    EXPECT_TRUE(fs.readOnlyOpen);
    Entry first;
    db.ReadEntry(f, 1, first);
    EXPECT_EQ(first.name.ToString(), c.after[0]);
    fs.CloseFile(f);
  }
}

TEST_F(Database, DeletingTheOnlyEntryDeletesTheFile) {
  Start({"only"}, false);
  EXPECT_EQ(db.DeleteEntry(f, 1), ChangeResult::kDone);
  EXPECT_FALSE(tmp.Exists("t.db"));
  EXPECT_FALSE(f.IsOpen());
  EXPECT_EQ(f.count, 0u);
  // The topic has no entries now; opening it for reading finds nothing.
  db.Open(f, "C:\\t.db", LorLib::OpenMode::kRead);
  EXPECT_EQ(f.result, FileSys2::fileNotFound);
  EXPECT_EQ(f.count, 0u);
  EXPECT_EQ(f.name, "C:\\t.db");
}

// Each open database keeps its own count and name: a second one opened in
// between (a find walking the topics below) changes nothing of the first, and
// a change through the first works on its own file.
TEST_F(Database, TwoOpenDatabasesKeepTheirOwnCountAndName) {
  Start({"a", "b", "c"}, false);
  LorTest::WriteDatabase(tmp / "other.db", EntriesNamed({"x"}));
  DatabaseFile other;
  db.Open(other, "C:\\other.db", LorLib::OpenMode::kRead);
  ASSERT_EQ(other.result, fileOk);
  EXPECT_EQ(other.count, 1u);
  EXPECT_EQ(f.count, 3u);

  EXPECT_EQ(db.DeleteEntry(f, 3), ChangeResult::kDone);
  EXPECT_EQ(f.count, 2u);
  EXPECT_EQ(f.name, "C:\\t.db");
  EXPECT_EQ(StoredNames(), (Names{"a", "b"}));
  EXPECT_EQ(LorTest::NamesOf(LorTest::ReadDatabase(tmp / "other.db").entries), Names{"x"});
  EXPECT_EQ(other.count, 1u);
  Entry key = MakeEntry("x");
  EXPECT_TRUE(db.FindEntry(other, key).found);
  fs.CloseFile(other);
}

// Files the system never writes: cut short, a count of 0, a count beyond the
// entries the file holds.
TEST_F(Database, DamagedFilesReadOnlyTheWholeEntriesPresent) {
  std::string two = LorTest::PackDatabase(EntriesNamed({"a", "b"}));
  auto withCount = [&](std::uint32_t n) {
    std::string s = two;
    for (int i = 0; i < 4; ++i) s[i] = static_cast<char>((n >> (8 * i)) & 0xFF);
    return s;
  };
  struct Case {
    const char* what;
    std::string bytes;
    std::uint32_t count;
  } cases[] = {
      {"empty file", "", 0},
      {"shorter than the count", std::string("\x01\x00", 2), 0},
      {"count 0 with entries behind", withCount(0), 0},
      {"as written", two, 2},
      {"count 5, two entries", withCount(5), 2},
      {"count 3, half an entry more", withCount(3) + std::string(61, 'x'), 2},
      {"count 2^32 - 1", withCount(0xFFFFFFFFu), 2},
      {"count 1, two entries", withCount(1), 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    tmp.Write("bad.db", c.bytes);
    db.Open(f, "C:\\bad.db", LorLib::OpenMode::kRead);
    EXPECT_EQ(f.result, fileOk);
    EXPECT_EQ(f.count, c.count);
    fs.CloseFile(f);
  }
}

TEST_F(Database, TextsThatFillTheirFieldsEndAtTheField) {
  Entry full;
  std::memset(static_cast<void*>(&full), 'x', sizeof full);  // no NUL anywhere, type 0x7878
  LorTest::WriteDatabase(tmp / "t.db", {full});
  db.Open(f, "C:\\t.db", LorLib::OpenMode::kRead);
  Entry e;
  db.ReadEntry(f, 1, e);
  EXPECT_EQ(e.name.View(), std::string(15, 'x'));
  EXPECT_EQ(e.description.View(), std::string(41, 'x'));
  EXPECT_EQ(e.file.View(), std::string(64, 'x'));
  db.WriteEntryLine(e);
  EXPECT_EQ(output,
            "(Unknown)      : " + std::string(15, 'x') + "-- " + std::string(41, 'x') + "\n");
}

TEST_F(Database, WriteEntryLine) {
  struct Case {
    Entry entry;
    const char* line;
  } cases[] = {
      {MakeEntry("edit", "Text editor", "", LorLib::kProgram),
       "(Program)      : edit           -- Text editor\n"},
      {MakeEntry("dos", "DOS topics", "", LorLib::kTopic),
       "(Topic)        : dos            -- DOS topics\n"},
      {MakeEntry("ls", "", "", LorLib::kLorPage), "(Lor Page)     : ls             -- \n"},
      {MakeEntry("win", "Help", "", LorLib::kWindowsHelp),
       "(Windows Help) : win            -- Help\n"},
      {MakeEntry("zipped", "Packed page", "", LorLib::kCompressedLorPage),
       "(Unknown)      : zipped         -- Packed page\n"},
      {MakeEntry("fifteen-chars-x", "d", "", LorLib::kProgram),
       "(Program)      : fifteen-chars-x-- d\n"},
  };
  for (const auto& c : cases) {
    output.clear();
    db.WriteEntryLine(c.entry);
    EXPECT_EQ(output, c.line);
  }
}

TEST_F(Database, RootDatabasePath) {
  PasFun::Str<128> path("old text");
  db.RootDatabasePath(path);
  EXPECT_EQ(path, "C:\\lor.ini");
  PasFun::Str<6> shortPath;
  db.RootDatabasePath(shortPath);
  EXPECT_EQ(shortPath, "C:\\lor");
}

// --- an independent writer and reader: tests/support/lor_pack.py

std::string PackLines(const std::vector<Entry>& entries) {
  std::string s;
  for (const auto& e : entries) {
    s += e.name.ToString() + "\t" + e.description.ToString() + "\t" + e.file.ToString() + "\t" +
         std::to_string(e.Type()) + "\n";
  }
  return s;
}

const std::vector<Entry>& Catalogue() {
  static const std::vector<Entry> entries = {
      MakeEntry("a_b", "Underscore first", "A_B.TXT", LorLib::kLorPage),
      MakeEntry("ab", "", "docs\\ab.txt", LorLib::kTopic),
      MakeEntry("caf\xe9", "8-bit text \xe9\xfc", "CAFE.HLP", LorLib::kWindowsHelp),
      MakeEntry("fifteen-chars-x", std::string(41, 'd'), std::string(64, 'f'), LorLib::kProgram),
      MakeEntry("Zeta", "Last", "z.zip", LorLib::kCompressedProgram),
  };
  return entries;
}

TEST_F(Database, ReadsAFilePackedByTheIndependentWriter) {
  bool ok = false;
  LorTest::RunLorPack({"db-pack", tmp / "packed.db"}, PackLines(Catalogue()), ok);
  ASSERT_TRUE(ok) << "python3 tests/support/lor_pack.py failed";
  db.Open(f, "C:\\packed.db", LorLib::OpenMode::kRead);
  ASSERT_EQ(f.count, Catalogue().size());
  for (std::uint32_t i = 1; i <= f.count; ++i) {
    Entry e;
    db.ReadEntry(f, i, e);
    const Entry& want = Catalogue()[i - 1];
    EXPECT_EQ(e.name, want.name) << i;
    EXPECT_EQ(e.description, want.description) << i;
    EXPECT_EQ(e.file, want.file) << i;
    EXPECT_EQ(e.Type(), want.Type()) << i;
    Entry key = want;
    const LorLib::EntryPlace place = db.FindEntry(f, key);
    EXPECT_EQ(place.index, i);
    EXPECT_TRUE(place.found);
  }
}

TEST_F(Database, AFileBuiltByAddEntryUnpacksWithTheIndependentReader) {
  // The first entry as the add path writes a new database, the rest by AddEntry
  // in an order that makes it insert at the front, the end and in between.
  const auto& all = Catalogue();
  LorTest::WriteDatabase(tmp / "built.db", {all[2]});
  db.Open(f, "C:\\built.db", LorLib::OpenMode::kChange);
  for (int i : {4, 0, 3, 1}) ASSERT_EQ(db.AddEntry(f, all[i]), ChangeResult::kDone) << i;
  fs.CloseFile(f);
  bool ok = false;
  std::string out = LorTest::RunLorPack({"db-unpack", tmp / "built.db"}, "", ok);
  ASSERT_TRUE(ok);
  EXPECT_EQ(out, "5\n" + PackLines(all));
}

// --- one change at a time, on the disk when it is done

// Who holds a lock on the file, as another open of it sees it: F_WRLCK while a
// change has it, F_UNLCK when no one does.
short LockSeen(const std::string& hostPath) {
  int fd = ::open(hostPath.c_str(), O_RDWR);
  struct flock probe {};
  probe.l_type = F_WRLCK;
  probe.l_whence = SEEK_SET;
  const int r = ::fcntl(fd, F_OFD_GETLK, &probe);
  ::close(fd);
  return r == 0 ? probe.l_type : -1;
}

TEST_F(Database, AChangeHoldsTheLockUntilItIsClosedAndAReaderTakesNone) {
  Start({"a", "b"}, false);
  EXPECT_EQ(LockSeen(tmp / "t.db"), F_UNLCK) << "reading";
  fs.CloseFile(f);
  db.Open(f, "C:\\t.db", LorLib::OpenMode::kChange);
  EXPECT_EQ(LockSeen(tmp / "t.db"), F_WRLCK) << "open for a change";
  ASSERT_EQ(db.AddEntry(f, MakeEntry("c")), ChangeResult::kDone);
  EXPECT_EQ(LockSeen(tmp / "t.db"), F_WRLCK) << "for the whole of the change";
  fs.CloseFile(f);
  EXPECT_EQ(LockSeen(tmp / "t.db"), F_UNLCK) << "between changes";
  // DeleteEntry opens for its change and leaves the file open for reading.
  db.Open(f, "C:\\t.db", LorLib::OpenMode::kRead);
  ASSERT_EQ(db.DeleteEntry(f, 1), ChangeResult::kDone);
  EXPECT_TRUE(f.IsOpen());
  EXPECT_EQ(LockSeen(tmp / "t.db"), F_UNLCK);
}

// A writer that opens the database while another change holds it waits, and
// then works on the file as that change left it: the count read anew, a file
// deleted meanwhile gone (or made afresh for an add), a file replaced by
// another one followed to the new one.
TEST_F(Database, AWriterWaitsForTheLockAndFindsTheFileAsTheChangeLeftIt) {
  struct Case {
    const char* what;
    Names before;
    std::function<void()> change;  // made while the waiting writer waits
    bool create;                   // the waiting writer's open
    FileSys2::FileResult result;
    std::uint32_t count;
  };
  const Case cases[] = {
      {"an entry added",
       {"a", "b"},
       [&] { ASSERT_EQ(db.AddEntry(f, MakeEntry("c")), ChangeResult::kDone); },
       false,
       fileOk,
       3},
      {"the only entry deleted",
       {"a"},
       [&] { ASSERT_EQ(db.DeleteEntry(f, 1), ChangeResult::kDone); },
       false,
       FileSys2::fileNotFound,
       0},
      {"the only entry deleted, the waiting writer adding",
       {"a"},
       [&] { ASSERT_EQ(db.DeleteEntry(f, 1), ChangeResult::kDone); },
       true,
       fileOk,
       0},
      {"the file replaced by another",
       {"a"},
       [&] {
         LorTest::WriteDatabase(tmp / "new.db", EntriesNamed({"v", "w", "x", "y", "z"}));
         std::filesystem::rename(tmp / "new.db", tmp / "t.db");
       },
       false,
       fileOk,
       5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Start(c.before);  // open for a change: the lock is held
    int report[2];
    ASSERT_EQ(::pipe(report), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(report[0]);
      // The copy of the parent's descriptor would keep its lock alive.
      ::close(f.desc->handle);
      FileSys2::FileSystem fs2{host};
      LorLib::Database db2{fs2, host};
      DatabaseFile g;
      db2.Open(g, "C:\\t.db",
               c.create ? LorLib::OpenMode::kCreateForChange : LorLib::OpenMode::kChange);
      const std::uint32_t got[2] = {g.result, g.count};
      (void)!::write(report[1], got, sizeof got);
      ::_exit(0);
    }
    ::close(report[1]);
    struct pollfd waiting {
      report[0], POLLIN, 0
    };
    EXPECT_EQ(::poll(&waiting, 1, 300), 0) << "the other writer did not wait";
    c.change();
    fs.CloseFile(f);  // the change ends; the waiting writer goes on
    std::uint32_t got[2] = {99, 99};
    EXPECT_EQ(::read(report[0], got, sizeof got), static_cast<ssize_t>(sizeof got));
    ::close(report[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_EQ(got[0], c.result);
    EXPECT_EQ(got[1], c.count);
  }
}

TEST_F(Database, AChangeIsFlushedOnceWhenItsFileIsClosed) {
  struct Case {
    const char* what;
    std::function<void()> change;
    std::uint64_t flushes;  // of the file, and of its directory when it came or went
  };
  const Case cases[] = {
      {"reading",
       [&] {
         Start({"a", "b"}, false);
       },
       0},
      {"an add that moves every entry",
       [&] {
         Start({"b", "c", "d"});
         ASSERT_EQ(db.AddEntry(f, MakeEntry("a")), ChangeResult::kDone);
         EXPECT_EQ(fs.flushes, 0u) << "nothing is flushed per write";
       },
       1},
      {"a refused add", [&] { Start({"a"}), db.AddEntry(f, MakeEntry("A")); }, 0},
      {"the first entry of a new database",
       [&] {
         std::filesystem::remove(tmp / "t.db");
         db.Open(f, "C:\\t.db", LorLib::OpenMode::kCreateForChange);
         ASSERT_EQ(db.AddEntry(f, MakeEntry("a")), ChangeResult::kDone);
       },
       2},
      {"a delete",
       [&] {
         Start({"a", "b"}, false), db.DeleteEntry(f, 1);
       },
       1},
      {"the delete of the only entry", [&] { Start({"a"}, false), db.DeleteEntry(f, 1); }, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs.flushes = 0;
    c.change();
    fs.CloseFile(f);
    EXPECT_EQ(fs.flushes, c.flushes);
  }
}

// --- a database that cannot be written

class ReadOnlyDatabase : public Database {
 protected:
  void SetUp() override {
    if (!ro.ready()) GTEST_SKIP() << ro.why();
    LorTest::WriteDatabase(tmp / "ro/two.db", EntriesNamed({"a", "b"}));
    LorTest::WriteDatabase(tmp / "ro/one.db", EntriesNamed({"a"}));
    if (!ro.Seal()) GTEST_SKIP() << ro.why();
  }
  LorTest::ReadOnlyDir ro{tmp / "ro"};
};

// two.db and one.db in dir cannot be written: no open for writing, no delete.
void ExpectEveryWriteRefused(Database& t, const std::string& dir) {
  auto& db = t.db;
  auto& f = t.f;
  db.Open(f, "C:\\" + dir + "\\two.db", LorLib::OpenMode::kChange);
  EXPECT_EQ(f.result, FileSys2::fileAccessDenied);
  EXPECT_EQ(f.count, 0u);
  EXPECT_FALSE(f.IsOpen());

  for (const char* file : {"two.db", "one.db"}) {
    SCOPED_TRACE(dir + "/" + file);
    db.Open(f, "C:\\" + dir + "\\" + file, LorLib::OpenMode::kRead);
    ASSERT_EQ(f.result, fileOk);
    std::uint32_t count = f.count;
    EXPECT_EQ(db.DeleteEntry(f, 1), ChangeResult::kNotWritable);
    EXPECT_EQ(f.count, count);
    EXPECT_TRUE(f.IsOpen());  // open for reading again
    EXPECT_EQ(LorTest::ReadDatabase(t.tmp / (dir + "/" + file)).count, count);
    t.fs.CloseFile(f);
  }
}

TEST_F(ReadOnlyDatabase, RefusesEveryWrite) {
  ExpectEveryWriteRefused(*this, "ro");
}

// Files with no write bit carry the DOS read-only attribute, whoever runs the
// program (root included) and however writable their directory is.
TEST_F(Database, ReadOnlyFilesRefuseEveryWrite) {
  LorTest::WriteDatabase(tmp / "lk/two.db", EntriesNamed({"a", "b"}));
  LorTest::WriteDatabase(tmp / "lk/one.db", EntriesNamed({"a"}));
  for (const char* file : {"lk/two.db", "lk/one.db"}) ::chmod((tmp / file).c_str(), 0444);
  ExpectEveryWriteRefused(*this, "lk");
}

// --- a medium that fills up during an add

using FullMedium = LorTest::FullMediumOn<Database, &Database::tmp>;

TEST_F(FullMedium, AnAddThatDoesNotFitIsReportedAndLosesNothing) {
  // 33 entries fill 4030 bytes of the one page; one more does not fit.
  Names names;
  for (int i = 0; i < 33; ++i) names.push_back("m" + std::to_string(10 + i));
  LorTest::WriteDatabase(tmp / "small/full.db", EntriesNamed(names));
  db.Open(f, "C:\\small\\full.db", LorLib::OpenMode::kChange);
  ASSERT_EQ(f.count, 33u);

  EXPECT_EQ(db.AddEntry(f, MakeEntry("a")), ChangeResult::kWriteFailed);
  EXPECT_EQ(f.result, FileSys2::fileShortWrite);
  EXPECT_EQ(f.count, 33u);

  // refused for its name, not a failure
  EXPECT_EQ(db.AddEntry(f, MakeEntry("M10")), ChangeResult::kNameTaken);
  fs.CloseFile(f);
  auto stored = LorTest::ReadDatabase(tmp / "small/full.db");
  EXPECT_EQ(stored.count, 33u);
  EXPECT_EQ(LorTest::NamesOf(stored.entries), names);
}

// --- a change stopped after every single write in turn

struct Change {
  const char* what;
  Names before;
  std::function<void(LorLib::Database&, FileSys2::FileSystem&, DatabaseFile&)> run;
  const char* subject;     // the entry the change is about: it may come or go
  const char* newVersion;  // amend: the new Name; the old or the new must be there
  Names after;
};

// count Names from "n0001" on, in order; a database of more than one block of
// entries (kEntriesPerRead) makes a change move them in several reads and writes.
Names Numbered(int count, int from = 1) {
  Names names;
  for (int i = from; i < from + count; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "n%04d", i);
    names.push_back(name);
  }
  return names;
}

Names With(Names names, const Names& more) {
  names.insert(names.end(), more.begin(), more.end());
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    return LorLib::CompareNames(a, b) < 0;
  });
  return names;
}

Names Without(Names names, const std::string& gone) {
  names.erase(std::remove(names.begin(), names.end(), gone), names.end());
  return names;
}

void Add(LorLib::Database& db, DatabaseFile& f, const char* name) {
  db.Open(f, "C:\\t.db", LorLib::OpenMode::kChange);
  db.AddEntry(f, MakeEntry(name, "about " + std::string(name), std::string(name) + ".txt"));
}

// The amend path for a new Name: add the new entry, then find and delete the old one.
void Amend(LorLib::Database& db, DatabaseFile& f, const char* from, const char* to) {
  db.Open(f, "C:\\t.db", LorLib::OpenMode::kChange);
  if (db.AddEntry(f, MakeEntry(to, "about " + std::string(to), std::string(to) + ".txt")) !=
      ChangeResult::kDone) {
    return;
  }
  Entry old = MakeEntry(from);
  if (const LorLib::EntryPlace place = db.FindEntry(f, old); place.found) {
    db.DeleteEntry(f, place.index);
  }
}

void Delete(LorLib::Database& db, DatabaseFile& f, std::uint32_t index) {
  db.Open(f, "C:\\t.db", LorLib::OpenMode::kRead);
  db.DeleteEntry(f, index);
}

TEST_F(Database, AChangeStoppedAfterAnyWriteLosesNoStoredEntry) {
  using DB = LorLib::Database;
  using FS = FileSys2::FileSystem;
  constexpr int B = static_cast<int>(LorLib::kEntriesPerRead);
  const Change changes[] = {
      {"add at the front",
       {"b", "c", "d"},
       [](DB& d, FS&, DatabaseFile& r) { Add(d, r, "a"); },
       "a",
       nullptr,
       {"a", "b", "c", "d"}},
      {"add in the middle",
       {"a", "c", "d"},
       [](DB& d, FS&, DatabaseFile& r) { Add(d, r, "b"); },
       "b",
       nullptr,
       {"a", "b", "c", "d"}},
      {"add at the end",
       {"a", "b"},
       [](DB& d, FS&, DatabaseFile& r) { Add(d, r, "c"); },
       "c",
       nullptr,
       {"a", "b", "c"}},
      {"amend to a Name further on",
       {"a", "b", "c"},
       [](DB& d, FS&, DatabaseFile& r) { Amend(d, r, "a", "d"); },
       "a",
       "d",
       {"b", "c", "d"}},
      {"amend to a Name further back",
       {"b", "c", "d"},
       [](DB& d, FS&, DatabaseFile& r) { Amend(d, r, "d", "a"); },
       "d",
       "a",
       {"a", "b", "c"}},
      {"delete the first",
       {"a", "b", "c"},
       [](DB& d, FS&, DatabaseFile& r) { Delete(d, r, 1); },
       "a",
       nullptr,
       {"b", "c"}},
      {"delete the last",
       {"a", "b", "c"},
       [](DB& d, FS&, DatabaseFile& r) { Delete(d, r, 3); },
       "c",
       nullptr,
       {"a", "b"}},
      {"delete the only one",
       {"a"},
       [](DB& d, FS&, DatabaseFile& r) { Delete(d, r, 1); },
       "a",
       nullptr,
       {}},
      // Moves that span one block exactly, two blocks, and many.
      {"add at the front of one whole block", Numbered(B),
       [](DB& d, FS&, DatabaseFile& r) { Add(d, r, "a"); }, "a", nullptr, With(Numbered(B), {"a"})},
      {"add at the front of two blocks", Numbered(B + 1),
       [](DB& d, FS&, DatabaseFile& r) { Add(d, r, "a"); }, "a", nullptr,
       With(Numbered(B + 1), {"a"})},
      {"add in the middle of many blocks", Numbered(3 * B + 7),
       [](DB& d, FS&, DatabaseFile& r) { Add(d, r, "n0010x"); }, "n0010x", nullptr,
       With(Numbered(3 * B + 7), {"n0010x"})},
      {"amend the first of many blocks to the last", Numbered(3 * B + 7),
       [](DB& d, FS&, DatabaseFile& r) { Amend(d, r, "n0001", "z"); }, "n0001", "z",
       With(Without(Numbered(3 * B + 7), "n0001"), {"z"})},
      {"delete the first of two blocks", Numbered(B + 1),
       [](DB& d, FS&, DatabaseFile& r) { Delete(d, r, 1); }, "n0001", nullptr, Numbered(B, 2)},
      {"delete the first of many blocks", Numbered(3 * B + 7),
       [](DB& d, FS&, DatabaseFile& r) { Delete(d, r, 1); }, "n0001", nullptr,
       Numbered(3 * B + 6, 2)},
  };

  for (const auto& c : changes) {
    // A full run counts the writes (and deletions) the change makes.
    LorTest::WriteDatabase(tmp / "t.db", EntriesNamed(c.before));
    int writes = 0;
    fs.onFileChanged = [&writes] { ++writes; };
    {
      DatabaseFile r;
      c.run(db, fs, r);
    }
    fs.onFileChanged = nullptr;
    ASSERT_EQ(StoredNames(), c.after) << c.what;
    ASSERT_GT(writes, 0) << c.what;

    for (int stopAfter = 1; stopAfter <= writes; ++stopAfter) {
      SCOPED_TRACE(std::string(c.what) + ", stopped after write " + std::to_string(stopAfter) +
                   " of " + std::to_string(writes));
      LorTest::WriteDatabase(tmp / "t.db", EntriesNamed(c.before));
      pid_t child = ::fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        int seen = 0;
        fs.onFileChanged = [&seen, stopAfter] {
          if (++seen == stopAfter) ::raise(SIGKILL);
        };
        DatabaseFile r;
        c.run(db, fs, r);
        ::_exit(3);  // not reached: the change makes that many writes
      }
      int status = 0;
      ASSERT_EQ(::waitpid(child, &status, 0), child);
      ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

      auto stored = Stored();
      Names names = LorTest::NamesOf(stored.entries);
      auto has = [&](const std::string& n) {
        return std::find(names.begin(), names.end(), n) != names.end();
      };
      // Every entry that was stored and is not the one changed is still there.
      for (const auto& n : c.before) {
        if (n != c.subject) {
          EXPECT_TRUE(has(n)) << n << " missing from " << Joined(names);
        }
      }
      if (c.newVersion) {
        EXPECT_TRUE(has(c.subject) || has(c.newVersion)) << Joined(names);
      }
      // What is there is whole and in order.
      EXPECT_EQ(stored.entries.size(), stored.count);
      for (std::size_t i = 1; i < names.size(); ++i) {
        EXPECT_LE(LorLib::CompareNames(names[i - 1], names[i]), 0) << Joined(names);
      }
      for (const auto& e : stored.entries) {
        EXPECT_EQ(e.description.ToString(), "about " + e.name.ToString());
      }
    }
  }
}

// The entry an add stopped midway leaves twice is the room the next add
// takes: the next change leaves every Name once, in order, and the count
// covers them.
TEST_F(Database, TheNextAddTakesUpTheEntryAStoppedAddLeftTwice) {
  const Names before = Numbered(40);
  int writes = 0;
  LorTest::WriteDatabase(tmp / "t.db", EntriesNamed(before));
  fs.onFileChanged = [&writes] { ++writes; };
  {
    DatabaseFile r;
    Add(db, r, "b");
  }
  fs.onFileChanged = nullptr;
  ASSERT_GT(writes, 2);
  for (int stopAfter = 1; stopAfter <= writes; ++stopAfter) {
    SCOPED_TRACE("stopped after write " + std::to_string(stopAfter) + " of " +
                 std::to_string(writes));
    LorTest::WriteDatabase(tmp / "t.db", EntriesNamed(before));
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      int seen = 0;
      fs.onFileChanged = [&seen, stopAfter] {
        if (++seen == stopAfter) ::raise(SIGKILL);
      };
      DatabaseFile r;
      Add(db, r, "b");
      ::_exit(3);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    const Names left = StoredNames();
    const bool added = std::find(left.begin(), left.end(), "b") != left.end();

    DatabaseFile r;
    Add(db, r, "a");
    fs.CloseFile(r);
    Names want = With(before, {"a"});
    if (added) want = With(want, {"b"});
    auto stored = Stored();
    EXPECT_EQ(LorTest::NamesOf(stored.entries), want) << "left by the stop: " << Joined(left);
    EXPECT_EQ(stored.count, want.size());
  }
}

}  // namespace
