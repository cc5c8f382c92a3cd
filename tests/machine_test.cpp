// The freshness of the machine's documents catalogue: the recorded state of
// its sources against the sources now, and the choice of the catalogue in use;
// and the move of a catalogue with an older copy of the machine's topics.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <string>

#include "db/dos_machine.h"
#include "db/lorlib_catalogue.h"
#include "tests/support/database.h"
#include "tests/support/temp_dir.h"

namespace {

using Dos::Machine::Freshness;
using LorTest::TempDir;

// A base holding one generation built from the sources under root.
void MakeBase(const TempDir& dir, const std::string& base, const std::string& root) {
  dir.Write(base.substr(dir.path().size() + 1) + "/gen-1/lor.ini", std::string(4, '\0'));
  dir.Write(base.substr(dir.path().size() + 1) + "/gen-1/state",
            Dos::Machine::StateOf(root, {root + "/usr/share/doc", root + "/var/lib/dpkg/info",
                                         root + "/usr/share/info/dir"}));
  ::unlink((base + "/current").c_str());
  ASSERT_EQ(::symlink("gen-1", (base + "/current").c_str()), 0);
}

// Moves a file's modification time, as an install a second later would.
void Touch(const std::string& path) {
  struct timespec times[2] = {{0, UTIME_OMIT}, {std::time(nullptr) + 5, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

TEST(MachineFreshness, TheRecordedStateAgainstTheSources) {
  TempDir dir;
  const std::string root = dir / "root";
  dir.Write("root/usr/share/doc/pkg1/README", "read me");
  dir.Write("root/var/lib/dpkg/info/pkg1.list", "");
  const std::string base = dir / "base";
  MakeBase(dir, base, root);
  EXPECT_EQ(Dos::Machine::Check(base, root), Freshness::kCurrent);
  // Built from another root: stale for this one.
  EXPECT_EQ(Dos::Machine::Check(base, root + "/other"), Freshness::kStale);

  // A source that changes, one that appears (the info dir file, missing at
  // the build), and a base with no catalogue or an unreadable one.
  Touch(root + "/var/lib/dpkg/info");
  EXPECT_EQ(Dos::Machine::Check(base, root), Freshness::kStale);
  MakeBase(dir, base, root);
  dir.Write("root/usr/share/info/dir", "* Menu:\n");
  EXPECT_EQ(Dos::Machine::Check(base, root), Freshness::kStale);
  MakeBase(dir, base, root);
  EXPECT_EQ(Dos::Machine::Check(base, root), Freshness::kCurrent);
  ::unlink((base + "/gen-1/lor.ini").c_str());
  EXPECT_EQ(Dos::Machine::Check(base, root), Freshness::kMissing);
  EXPECT_EQ(Dos::Machine::Check(dir / "nowhere", root), Freshness::kMissing);
}

TEST(MachineFreshness, TheCatalogueInUseAndWhatIsRebuilt) {
  TempDir dir;
  const std::string root = dir / "root";
  dir.Write("root/usr/share/doc/pkg1/README", "read me");
  const Dos::Machine::Places places{dir / "shared", dir / "user/.cache/lor"};

  // Nothing built yet: the machine-wide one is made (this user may write it).
  Dos::Machine::Choice c = Dos::Machine::Choose(places, root);
  EXPECT_EQ(c.inUse, places.shared);
  EXPECT_EQ(c.rebuild, places.shared);

  MakeBase(dir, places.shared, root);
  c = Dos::Machine::Choose(places, root);
  EXPECT_EQ(c.inUse, places.shared);
  EXPECT_EQ(c.rebuild, "");

  // Stale: still in use until the rebuild is in place.
  Touch(root + "/usr/share/doc");
  c = Dos::Machine::Choose(places, root);
  EXPECT_EQ(c.inUse, places.shared);
  EXPECT_EQ(c.rebuild, places.shared);

  // M: follows the choice; the caller's catalogue is the same.
  Dos::Host host(dir.path(), "lor19", {},
                 {{"LOR_MACHINE_CACHE", places.shared}, {"LOR_MACHINE_ROOT", root}});
  EXPECT_EQ(Dos::Machine::CatalogueInUse(host), places.shared + "/current");
  Dos::Machine::UseCatalogueInPlace(host);
  EXPECT_EQ(host.MapPath("M:\\lor.ini"), places.shared + "/current/lor.ini");
}

}  // namespace

namespace {

// A catalogue that an older Lor made with its own copy of the Manuals: the
// root's topic that lorcat man wrote, its tree, and what the test adds to it.
std::string OldCatalogue(const TempDir& dir) {
  LorTest::WriteDatabase(dir / "cat/lor.ini",
                         {LorTest::MakeEntry("Manuals", "The manual pages of this machine",
                                             "manuals\\index.lor", LorLib::kTopic),
                          LorTest::MakeEntry("Own", "My own page", "own.txt")});
  LorTest::WriteDatabase(dir / "cat/manuals/index.lor",
                         {LorTest::MakeEntry("1 User commands", "", "s1.lor", LorLib::kTopic)});
  LorTest::WriteDatabase(dir / "cat/manuals/s1.lor", {LorTest::MakeEntry("ls", "", "/bin/ls.1")});
  return dir / "cat";
}

}  // namespace

TEST(MachineMigration, AnOldCopyOfTheManualsIsRemovedWhenAllOfItIsLorcats) {
  struct Case {
    const char* what;
    void (*add)(const TempDir&);
    bool removed;
  };
  const Case cases[] = {
      {"databases alone", [](const TempDir&) {}, true},
      {"the links to long directories and to long names",
       [](const TempDir& d) {
         std::filesystem::create_directories(d / "cat/manuals/links/f");
         ASSERT_EQ(::symlink("/usr/share/man/man1", (d / "cat/manuals/links/d1").c_str()), 0);
         ASSERT_EQ(::symlink("/nowhere.1.gz", (d / "cat/manuals/links/f/x~1.1.gz").c_str()), 0);
       },
       true},
      {"the copies of pages with long names",
       [](const TempDir& d) { d.Write("cat/manuals/pages/gcloud_x~1.1.gz", "page"); }, true},
      {"a file of the user's beside the databases",
       [](const TempDir& d) { d.Write("cat/manuals/notes.txt", "mine"); }, false},
      {"a file of the user's among the links",
       [](const TempDir& d) { d.Write("cat/manuals/links/notes.txt", "mine"); }, false},
      {"a directory of the user's among the copies",
       [](const TempDir& d) { d.Write("cat/manuals/pages/mine/notes.txt", "mine"); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::string cat = OldCatalogue(dir);
    c.add(dir);
    Dos::Host host(cat, "lor19", {}, {});
    EXPECT_TRUE(LorLib::LinkMachineTopics(host));
    const LorTest::DatabaseFile root = LorTest::ReadDatabase(cat + "/lor.ini");
    ASSERT_EQ(root.entries.size(), 4u);
    EXPECT_EQ(root.entries[1].file.ToString(), "M:\\manuals.lor");
    EXPECT_EQ(dir.Exists("cat/manuals"), !c.removed);
  }
}
