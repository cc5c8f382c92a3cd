// The freshness of the machine's documents catalogue: the recorded state of
// its sources against the sources now, and the choice of the catalogue in use.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <string>

#include "db/dos_machine.h"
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
