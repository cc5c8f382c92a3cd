// The find box's walk over real database files in a temporary drive C::
// which entries match and in what order, from which level, past cycles,
// damaged files and the deepest level, the limit on results, and the topic
// path it rebuilds to land on a result.
#include "browser/find.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "entries/open_entry.h"
#include "tests/support/database.h"
#include "tests/support/rig.h"

namespace {

using Browser::Finder;
using Browser::FoundPlace;
using LorLib::kTopic;
using LorTest::MakeEntry;
using LorTest::Rig;

// Three levels of databases, each sorted by Name as the program keeps them:
//
//   lor.ini      Alpha (alpha.lor), Beta page, Zeta (zeta.lor)
//   alpha.lor    Gamma, Inner (inner.lor), Omega
//   inner.lor    GAMMA ray, Loop (back to alpha.lor), Self (inner.lor itself)
//   zeta.lor     Back (again.lor, a link to lor.ini), gammadion, Missing (no file)
void WriteTree(Rig& f) {
  f.Database("lor.ini", {MakeEntry("Alpha", "Topic of letters", "alpha.lor", kTopic),
                         MakeEntry("Beta page", "About gamma rays", "beta.txt"),
                         MakeEntry("Zeta", "Last topic", "zeta.lor", kTopic)});
  f.Database("alpha.lor", {MakeEntry("Gamma", "Third letter", "gamma.txt"),
                           MakeEntry("Inner", "Deeper still", "inner.lor", kTopic),
                           MakeEntry("Omega", "Last gamma letter", "omega.txt")});
  f.Database("inner.lor", {MakeEntry("GAMMA ray", "", "ray.txt"),
                           MakeEntry("Loop", "Back to alpha", "alpha.lor", kTopic),
                           MakeEntry("Self", "This topic again", "INNER.LOR", kTopic)});
  f.Database("zeta.lor", {MakeEntry("Back", "To the root", "again.lor", kTopic),
                          MakeEntry("gammadion", "A cross", "cross.txt"),
                          MakeEntry("Missing", "Its file is gone", "nothere.lor", kTopic)});
  std::filesystem::create_symlink(f.dir / "lor.ini", f.dir / "again.lor");
}

// The program with the tree on drive C: and its settings read.
struct TreeRig : Rig {
  TreeRig() {
    WriteTree(*this);
    LoadSettings();
  }
};

// Goes down from the level on screen into its topic at record, as Enter does.
void EnterTopic(Rig& f, std::uint32_t record) {
  Lor19::TopicPath& path = f.app.st.path;
  Lor19::TopicLevel& parent = path.Current();
  LorLib::DatabaseFile file;
  f.app.db.Open(file, parent.databaseFileName.View(), LorLib::OpenMode::kRead);
  LorLib::Entry topic;
  f.app.db.ReadEntry(file, record, topic);
  f.app.fs.CloseFile(file);
  parent.current.Set(record);
  Lor19::TopicLevel& child = path.levels[path.depth + 1];
  child.topic = topic;
  child.databaseFileName.Assign(
      LorLib::EntryFilePath(topic.file.View(), parent.databaseFileName.View()));
  child.current.Set(1);
  child.first.Set(1);
  ++path.depth;
}

// Starts a walk for text and steps it to its end, up to `records` records a step.
void WalkToTheEnd(Finder& finder, std::string_view text, std::uint32_t records) {
  finder.Start(text);
  while (!finder.Step(records)) {
  }
}

// Every result of a finished walk as "topic path: Name", read back from its
// database through its place.
std::vector<std::string> FindAll(Finder& finder, std::string_view text) {
  WalkToTheEnd(finder, text, 3);
  std::vector<std::string> shown;
  for (std::uint32_t n = 1; n <= finder.Count(); ++n) {
    LorLib::Entry entry;
    const FoundPlace place = finder.Place(n);
    EXPECT_TRUE(finder.Read(place, entry)) << text << ", result " << n;
    shown.push_back(finder.PathOf(place) + ": " + std::string(entry.name.View()));
  }
  return shown;
}

using Shown = std::vector<std::string>;

TEST(FindMatch, NamesFirstInWalkOrderThenDescriptionsIgnoringCase) {
  struct Case {
    std::vector<std::uint32_t> enter;  // the records entered before the find, from the root
    std::string text;
    Shown want;
  };
  const Case cases[] = {
      // A topic's entry comes before its contents, and the entries after it
      // after them; Description matches follow every Name match.
      {{},
       "gamma",
       {"Alpha: Gamma", "Alpha\\Inner: GAMMA ray", "Zeta: gammadion", "Alpha: Omega",
        "Topics List: Beta page"}},
      {{},
       "GaMmA",
       {"Alpha: Gamma", "Alpha\\Inner: GAMMA ray", "Zeta: gammadion", "Alpha: Omega",
        "Topics List: Beta page"}},
      {{}, "LETTER", {"Topics List: Alpha", "Alpha: Gamma", "Alpha: Omega"}},
      // Every entry, each once: Loop, Self and Back lead to a database the walk
      // stands in (by another name, another case, a link) and are not entered;
      // Missing has no database.
      {{},
       "",
       {"Topics List: Alpha", "Alpha: Gamma", "Alpha: Inner", "Alpha\\Inner: GAMMA ray",
        "Alpha\\Inner: Loop", "Alpha\\Inner: Self", "Alpha: Omega", "Topics List: Beta page",
        "Topics List: Zeta", "Zeta: Back", "Zeta: gammadion", "Zeta: Missing"}},
      {{}, "loop", {"Alpha\\Inner: Loop"}},
      {{}, "nothing like it", {}},
      // The level on screen is the root of the find: nothing above or beside it.
      {{1}, "gamma", {"Alpha: Gamma", "Alpha\\Inner: GAMMA ray", "Alpha: Omega"}},
      {{1, 2}, "", {"Alpha\\Inner: GAMMA ray", "Alpha\\Inner: Loop", "Alpha\\Inner: Self"}},
      {{3}, "", {"Zeta: Back", "Zeta: gammadion", "Zeta: Missing"}},
  };
  for (const Case& c : cases) {
    TreeRig f;
    for (std::uint32_t record : c.enter) EnterTopic(f, record);
    Finder finder(f.app);
    EXPECT_EQ(FindAll(finder, c.text), c.want)
        << "'" << c.text << "' from depth " << c.enter.size();
  }
}

TEST(FindMatch, ANewTextDropsTheWalkInProgress) {
  TreeRig f;
  Finder finder(f.app);
  finder.Start("");
  EXPECT_FALSE(finder.Step(1));
  EXPECT_EQ(finder.Count(), 1u);
  EXPECT_EQ(FindAll(finder, "omega"), Shown{"Alpha: Omega"});
  EXPECT_FALSE(finder.More());
}

// A text that holds the last one after a finished walk filters its results:
// the same results as a walk afresh, in the same order, without a record
// examined. Any other text, or a walk not finished, walks again.
TEST(FindMatch, ALongerTextNarrowsAFinishedWalk) {
  struct Case {
    std::string first, then;
    bool finishFirst;
    bool narrows;
  };
  const Case cases[] = {
      {"gamma", "gamma r", true, true},  // a Name match and a Description match stay
      {"e", "letter", true, true},       // Omega's Name held "e", its Description "letter"
      {"", "GAMMA", true, true},         // every entry, then a few, ignoring case
      {"ga", "ma", true, false},         // not the old text with more around it
      {"ga", "gam", false, false},       // the old walk did not finish
      {"gamma", "nothing like it", true, false},
      {"gamma ray", "gamma", true, false},  // shorter: walks again
  };
  for (const Case& c : cases) {
    TreeRig f;
    Finder finder(f.app);
    if (c.finishFirst) {
      WalkToTheEnd(finder, c.first, 3);
    } else {
      finder.Start(c.first);
      finder.Step(1);
    }
    const std::uint64_t before = finder.examined;
    const Shown narrowed = FindAll(finder, c.then);
    EXPECT_EQ(finder.examined == before, c.narrows)
        << "'" << c.first << "' then '" << c.then << "'";
    Finder fresh(f.app);
    EXPECT_EQ(narrowed, FindAll(fresh, c.then)) << "'" << c.first << "' then '" << c.then << "'";
  }
  // A database gone since the walk takes its results with it.
  {
    TreeRig f;
    Finder finder(f.app);
    WalkToTheEnd(finder, "gamma", 3);
    std::filesystem::remove(f.dir / "zeta.lor");
    EXPECT_EQ(FindAll(finder, "gammad"), Shown{});
    const Shown rays{"Alpha\\Inner: GAMMA ray", "Topics List: Beta page"};
    EXPECT_EQ(FindAll(finder, "gamma r"), rays);
  }
  // A walk that met more than it kept walks again for a longer text too.
  std::vector<LorLib::Entry> many;
  for (int i = 0; i < 65010; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "n%06d", i);
    many.push_back(MakeEntry(name, "", "p.txt"));
  }
  Rig f;
  f.Database("lor.ini", many);
  f.LoadSettings();
  Finder finder(f.app);
  WalkToTheEnd(finder, "n", 4096);
  ASSERT_TRUE(finder.More());
  const std::uint64_t before = finder.examined;
  WalkToTheEnd(finder, "n06500", 4096);
  EXPECT_GT(finder.examined, before);
  EXPECT_EQ(finder.Count(), 10u);
  WalkToTheEnd(finder, "n065009", 4096);
  EXPECT_EQ(finder.Count(), 1u);
}

TEST(FindMatch, DamagedDatabasesHoldWhatTheyHold) {
  Rig f;
  f.Database("lor.ini",
             {MakeEntry("Cut", "", "cut.lor", kTopic), MakeEntry("Folder", "", "folder", kTopic),
              MakeEntry("Odd type", "", "odd.txt", 9), MakeEntry("Pipe", "", "pipe.lor", kTopic),
              MakeEntry("Short", "", "short.lor", kTopic)});
  // cut.lor claims five entries and holds two and a half; short.lor is two
  // bytes; folder is a directory and pipe.lor a named pipe no one writes to.
  std::filesystem::create_directory(f.dir / "folder");
  ASSERT_EQ(::mkfifo((f.dir / "pipe.lor").c_str(), 0644), 0);
  std::string cut =
      LorTest::PackDatabase({MakeEntry("Cut one"), MakeEntry("Cut two"), MakeEntry("Cut three")});
  cut[0] = 5;
  f.dir.Write("cut.lor", cut.substr(0, cut.size() - 60));
  f.dir.Write("short.lor", std::string("\x01\x00", 2));
  f.LoadSettings();
  Finder finder(f.app);
  EXPECT_EQ(FindAll(finder, ""),
            (Shown{"Topics List: Cut", "Cut: Cut one", "Cut: Cut two", "Topics List: Folder",
                   "Topics List: Odd type", "Topics List: Pipe", "Topics List: Short"}));
}

// lor.ini holds T1 (t1.lor), t1.lor holds T2, and so on: t<n>.lor holds T<n+1>.
void WriteChain(Rig& f, int databases) {
  f.Database("lor.ini", {MakeEntry("T1", "", "t1.lor", kTopic)});
  for (int d = 1; d < databases; ++d) {
    f.Database(
        "t" + std::to_string(d) + ".lor",
        {MakeEntry("T" + std::to_string(d + 1), "", "t" + std::to_string(d + 1) + ".lor", kTopic)});
  }
}

TEST(FindMatch, NoTopicDeeperThanTheDeepestLevelIsEntered) {
  Rig f;
  WriteChain(f, 12);
  f.LoadSettings();
  Finder finder(f.app);
  const Shown found = FindAll(finder, "T");
  // t9.lor is the tenth level: its topic T10 is found but not entered.
  ASSERT_EQ(found.size(), 10u);
  EXPECT_EQ(found.back(), "T1\\T2\\T3\\T4\\T5\\T6\\T7\\T8\\T9: T10");
  finder.LandOn(finder.Place(10));
  EXPECT_EQ(f.app.st.path.depth, 9);
  EXPECT_EQ(f.app.st.path.levels[9].topic.name.View(), "T9");
}

// Steps a walk for text until it ends or has examined `budget` records.
bool WalkWithin(Finder& finder, std::string_view text, std::uint64_t budget) {
  finder.Start(text);
  const std::uint64_t start = finder.examined;
  while (!finder.Step(1000)) {
    if (finder.examined - start > budget) return false;
  }
  return true;
}

// The Names of a finished walk's results, sorted.
std::vector<std::string> SortedNames(Finder& finder) {
  std::vector<std::string> names;
  for (std::uint32_t n = 1; n <= finder.Count(); ++n) {
    LorLib::Entry entry;
    finder.Read(finder.Place(n), entry);
    names.emplace_back(entry.name.View());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Twelve topics that all name each other ("see also" links): no topic leads
// back into a database on its way down, yet the ways down through them are
// counted in the hundreds of millions. Each database is walked for its
// entries once, so every entry is one result and the walk ends soon.
TEST(FindMatch, ADatabaseReachedByManyWaysIsOneSetOfResults) {
  Rig f;
  constexpr int kTopics = 12;
  auto name = [](const char* what, int i) {
    char text[16];
    std::snprintf(text, sizeof text, "%s %02d", what, i);
    return std::string(text);
  };
  f.Database("lor.ini", {MakeEntry("Links", "", "l0.lor", kTopic)});
  Shown pages;
  for (int i = 0; i < kTopics; ++i) {
    std::vector<LorLib::Entry> entries;
    entries.push_back(MakeEntry(name("Page", i), "", "p.txt"));
    for (int j = 0; j < kTopics; ++j) {
      if (j != i) {
        entries.push_back(MakeEntry(name("See", j), "", "l" + std::to_string(j) + ".lor", kTopic));
      }
    }
    f.Database("l" + std::to_string(i) + ".lor", entries);
    pages.push_back(name("Page", i));
  }
  f.LoadSettings();
  Finder finder(f.app);
  ASSERT_TRUE(WalkWithin(finder, "page", 100000)) << finder.Count() << " results so far";
  EXPECT_EQ(SortedNames(finder), pages);
  ASSERT_TRUE(WalkWithin(finder, "", 100000));
  EXPECT_EQ(finder.Count(), 1u + kTopics * kTopics) << "Links, and each database's entries once";
  // Every result can be gone to.
  for (std::uint32_t n = 1; n <= finder.Count(); ++n) {
    finder.LandOn(finder.Place(n));
    EXPECT_LE(f.app.st.path.depth, Lor19::kMaxDepth);
    f.app.st.path.depth = 0;
  }
}

// x.lor is met first at the deepest level, whose topics are not entered, and
// then again from the root: the entries below it are found from there, and
// its own entries are not found twice.
TEST(FindMatch, ADatabaseMetFirstAtTheDeepestLevelIsWalkedBelowWhenMetHigher) {
  Rig f;
  f.Database("lor.ini",
             {MakeEntry("T1", "", "t1.lor", kTopic), MakeEntry("X", "", "x.lor", kTopic)});
  for (int d = 1; d < 8; ++d) {
    f.Database(
        "t" + std::to_string(d) + ".lor",
        {MakeEntry("T" + std::to_string(d + 1), "", "t" + std::to_string(d + 1) + ".lor", kTopic)});
  }
  f.Database("t8.lor", {MakeEntry("X deep", "", "x.lor", kTopic)});
  f.Database("x.lor",
             {MakeEntry("Below", "", "below.lor", kTopic), MakeEntry("X page", "", "p.txt")});
  f.Database("below.lor", {MakeEntry("Needle", "", "n.txt")});
  f.LoadSettings();
  Finder finder(f.app);
  EXPECT_EQ(FindAll(finder, "e"),
            (Shown{"T1\\T2\\T3\\T4\\T5\\T6\\T7\\T8: X deep",
                   "T1\\T2\\T3\\T4\\T5\\T6\\T7\\T8\\X deep: Below",
                   "T1\\T2\\T3\\T4\\T5\\T6\\T7\\T8\\X deep: X page", "X\\Below: Needle"}));
  finder.LandOn(finder.Place(4));
  EXPECT_EQ(f.app.st.path.depth, 2);
  EXPECT_EQ(f.app.st.path.levels[2].databaseFileName.View(), "C:\\below.lor");
}

TEST(FindMatch, TheFirst65000AreKeptNameMatchesFirst) {
  // 20 entries matching by Description, then 64,990 by Name: the Name matches
  // push the last Description matches out.
  std::vector<LorLib::Entry> many;
  for (int i = 0; i < 65010; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "%c%06d", i < 20 ? 'd' : 'n', i);
    many.push_back(MakeEntry(name, i < 20 ? "has n" : "", "p.txt"));
  }
  struct Case {
    std::string text;
    std::uint32_t names;  // Name matches among the kept
    std::string last;     // the Name of the last result kept
  };
  const Case cases[] = {{"has", 0, "d000019"}, {"n", 64990, "d000009"}, {"0", 65000, "n064999"}};
  Rig f;
  f.Database("lor.ini", many);
  f.LoadSettings();
  Finder finder(f.app);
  for (const Case& c : cases) {
    WalkToTheEnd(finder, c.text, 4096);
    LorLib::Entry last;
    ASSERT_TRUE(finder.Read(finder.Place(finder.Count()), last));
    EXPECT_EQ(finder.More(), c.text != "has") << c.text;
    EXPECT_EQ(finder.Count(), c.text == "has" ? 20u : 65000u) << c.text;
    EXPECT_EQ(last.name.View(), c.last) << c.text;
    if (c.names < finder.Count()) {
      LorLib::Entry first;
      finder.Read(finder.Place(c.names + 1), first);
      EXPECT_EQ(first.name.View(), "d000000") << c.text << ": the first Description match";
    }
  }
}

TEST(FindLanding, ThePathLeadsToThePlaceWithEachBarOnTheTopicEntered) {
  TreeRig f;
  Finder finder(f.app);
  WalkToTheEnd(finder, "ray", 100);
  // GAMMA ray by its Name, then Beta page by its Description.
  ASSERT_EQ(finder.Count(), 2u);
  finder.LandOn(finder.Place(1));
  const Lor19::TopicPath& path = f.app.st.path;
  ASSERT_EQ(path.depth, 2);
  struct Level {
    std::string name, database;
    std::uint32_t current, first;
  };
  const Level want[] = {{"Topics List", "C:\\lor.ini", 1, 1},
                        {"Alpha", "C:\\alpha.lor", 2, 1},
                        {"Inner", "C:\\inner.lor", 1, 1}};
  for (int d = 0; d <= 2; ++d) {
    const Lor19::TopicLevel& level = path.levels[d];
    EXPECT_EQ(level.topic.name.View(), want[d].name) << d;
    EXPECT_EQ(level.databaseFileName.View(), want[d].database) << d;
    EXPECT_EQ(level.current.Get(), want[d].current) << d;
    EXPECT_EQ(level.first.Get(), want[d].first) << d;
  }
}

TEST(FindLanding, TheBarIsInViewOnLongLists) {
  Rig f;
  std::vector<LorLib::Entry> root = LorTest::NumberedEntries(40);
  root[29] = MakeEntry(LorTest::NumberedName(30), "Into the sub", "sub.lor", kTopic);
  f.Database("lor.ini", root);
  f.Database("sub.lor", LorTest::NumberedEntries(100));
  f.LoadSettings();
  struct Case {
    std::string text;
    std::uint32_t rootFirstBefore;
    std::uint32_t rootFirst, subCurrent, subFirst;
  };
  const Case cases[] = {
      {"Entry E05", 1, 25, 5, 1},   // the root's window moves to the topic's row
      {"Entry E05", 20, 20, 5, 1},  // the root's window already shows it: kept
      {"Entry E90", 1, 25, 90, 85},
      {"Entry E50", 1, 25, 50, 50},
  };
  for (const Case& c : cases) {
    Lor19::TopicPath& path = f.app.st.path;
    path.depth = 0;
    path.levels[0].current.Set(c.rootFirstBefore);
    path.levels[0].first.Set(c.rootFirstBefore);
    Finder finder(f.app);
    WalkToTheEnd(finder, c.text, 1000);
    // The sub's entry is the last result (the root's own of that Description,
    // where there is one, comes before it).
    ASSERT_GE(finder.Count(), 1u) << c.text;
    finder.LandOn(finder.Place(finder.Count()));
    ASSERT_EQ(path.depth, 1);
    EXPECT_EQ(path.levels[0].current.Get(), 30u) << c.text;
    EXPECT_EQ(path.levels[0].first.Get(), c.rootFirst) << c.text;
    EXPECT_EQ(path.levels[1].current.Get(), c.subCurrent) << c.text;
    EXPECT_EQ(path.levels[1].first.Get(), c.subFirst) << c.text;
  }
}

TEST(FindRead, ARecordGoneSinceTheWalkReadsEmpty) {
  TreeRig f;
  Finder finder(f.app);
  WalkToTheEnd(finder, "zeta", 100);
  ASSERT_EQ(finder.Count(), 1u);
  f.Database("lor.ini", {MakeEntry("Alpha", "Topic of letters", "alpha.lor", kTopic)});
  LorLib::Entry entry = MakeEntry("left over");
  EXPECT_FALSE(finder.Read(finder.Place(1), entry));
  EXPECT_EQ(entry.name.View(), "");
}

}  // namespace
