// Adding, amending and deleting entries through the browser on real database
// files in a temporary drive C:, with the messages each change shows; the
// delete dialog's keys, zones and layout; read-only and full media for real;
// another program changing the same database between the list being drawn and
// the change; and several processes adding to one database at once.
#include "entries/changes.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "browser/browser_loop.h"
#include "browser/mouse.h"
#include "browser/screen.h"
#include "core/app.h"
#include "core/settings.h"
#include "tests/support/attribute_legend.h"
#include "tests/support/database.h"
#include "tests/support/rig.h"
#include "tests/support/scratch_mount.h"
#include "tests/support/screen_check.h"
#include "tests/support/temp_dir.h"
#include "tui/keys.h"

namespace {

using LorLib::Entry;
using LorTest::CellsAre;
using LorTest::MakeEntry;
using LorTest::NamesOf;
using LorTest::ReadDatabase;

constexpr int kListTop = 5;
constexpr std::string_view kAdded = "Entry Added";
constexpr std::string_view kNameUsed = "Failed : Name Already Used";
constexpr std::string_view kDenied = "Failed : Write Permission Denied";
constexpr std::string_view kWriteError = "Failed : Write Error";
constexpr std::string_view kCannotCreate = "Unable To Create Database";

using Names = std::vector<std::string>;

// Reading F12 from the script runs whatever the test put there (the key means
// nothing to the browser): another program's change, between the list being
// drawn and the user's change.
class Changes : public testing::Test, public LorTest::Rig {
 protected:
  Changes() : LorTest::Rig(LorTest::RigOptions().Mouse().Record()) {
    backend.onKey = [this](int code) {
      if (code == Keys::kF12 && onF12) onF12();
    };
  }
  std::function<void()> onF12;

  LorTest::DatabaseFile Read(std::string_view relative) { return ReadDatabase(dir / relative); }

  // A browser run over the script pushed so far. The script must leave the
  // browser (Esc at the root); a run that waits for more fails the test.
  void Browse() {
    LoadSettings();
    SetUpBrowserScreen();
    if (!RunLoop())
      ADD_FAILURE() << "the browser still waited when the script ran out\n"
                    << LorTest::ScreenDump(con.Screen());
  }
  void Keys(std::initializer_list<int> keys) { backend.PushKeys(keys); }
  void Text(std::string_view text) { backend.PushText(text); }
  // Esc empties the field in the editor, then the text, then Enter ends the editing.
  void Field(int hotKey, std::string_view text) {
    Keys({hotKey, Keys::kEsc});
    Text(text);
    Keys({Keys::kEnter});
  }

  // The messages shown in message boxes, in order: row 12 of every frame in
  // which the box's prompt stands on row 10.
  std::vector<std::string> EveryMessageShown() const {
    std::vector<std::string> out;
    std::string last;
    for (const Tui::Frame& f : backend.frames) {
      const std::string message =
          Tui::RowText(f, 10).find("To Continue") != std::string::npos ? MessageIn(f) : "";
      if (!message.empty() && message != last) out.push_back(message);
      last = message;
    }
    return out;
  }

  // The 60 cells of a list row.
  std::string ListRow(int row) const { return Rig::Text(kListTop + row, 10, 69); }
};

using Texts = std::vector<std::string>;

TEST_F(Changes, FirstEntryOfATopicCreatesItsFile) {
  Database("lor.ini", {MakeEntry("Docs", "Documents", "docs.lor", LorLib::kTopic)});
  Keys({Keys::kEnter, Keys::kIns});
  Field(Keys::kAltN, "Intro");
  Field(Keys::kAltF, "intro.txt");
  Field(Keys::kAltD, "The first page");
  Keys({Keys::kEnter, ' ', Keys::kEsc, Keys::kEsc});
  Browse();

  EXPECT_EQ(EveryMessageShown(), Texts{std::string(kAdded)});
  const auto db = Read("docs.lor");
  ASSERT_TRUE(db.exists);
  EXPECT_EQ(db.count, 1u);
  EXPECT_EQ(db.size, 4u + 122u);
  ASSERT_EQ(db.entries.size(), 1u);
  EXPECT_EQ(db.entries[0].name.View(), "Intro");
  EXPECT_EQ(db.entries[0].file.View(), "intro.txt");
  EXPECT_EQ(db.entries[0].description.View(), "The first page");
  // Below the root a new entry starts as a text page, not a topic.
  EXPECT_EQ(db.entries[0].Type(), LorLib::kLorPage);
}

// The whole way by mouse and keys: a right click on the empty root list opens
// the menu, "Add Item" chosen at once opens the form, Alt N takes a Name and
// Enter stores it.
TEST_F(Changes, RightClickMenuOnAnEmptyListAddsTheFirstEntry) {
  // The start-up's button wait and the key reader each read the pointer first.
  backend.PushMouse(0, 30, kListTop);
  backend.PushMouse(0, 30, kListTop);
  backend.PushMouse(2, 30, kListTop);
  backend.PushMouse(0, 30, kListTop);
  backend.PushClick(30, kListTop);
  Field(Keys::kAltN, "Guide");
  Keys({Keys::kEnter, ' ', Keys::kEsc});
  Browse();

  EXPECT_TRUE(backend.Showed(" Add Item "));
  EXPECT_TRUE(backend.Showed(" N : Name  F : File "));
  EXPECT_EQ(EveryMessageShown(), Texts{std::string(kAdded)});
  const auto db = Read("lor.ini");
  ASSERT_EQ(NamesOf(db.entries), Names{"Guide"});
  EXPECT_EQ(db.entries[0].Type(), LorLib::kTopic) << "a new entry at the root is a topic";
  EXPECT_EQ(ListRow(0).substr(1, 5), "Guide");
}

TEST_F(Changes, AddingStoresInNameOrderAndRefusesACaseOnlyDuplicate) {
  Database("lor.ini", {MakeEntry("alpha"), MakeEntry("ls"), MakeEntry("zeta")});
  Keys({Keys::kIns});
  Field(Keys::kAltN, "Mid");
  Keys({Keys::kEnter, ' ', Keys::kIns});
  Field(Keys::kAltN, "LS");
  Keys({Keys::kEnter, ' ', Keys::kEsc});
  Browse();

  EXPECT_EQ(EveryMessageShown(), (Texts{std::string(kAdded), std::string(kNameUsed)}));
  EXPECT_EQ(NamesOf(Read("lor.ini").entries), (Names{"alpha", "ls", "Mid", "zeta"}));
  // The list on screen is redrawn from the file.
  EXPECT_EQ(ListRow(2).substr(1, 3), "Mid");
}

TEST_F(Changes, AmendingKeepsTheEntryInPlaceOrMovesItByItsNewName) {
  struct Case {
    const char* what;
    int down;  // Down presses to the entry amended
    int hotKey;
    std::string typed;
    Names names;
    Texts messages;
  };
  const Case cases[] = {
      {"the Description in place", 1, Keys::kAltD, "new text", {"alpha", "beta", "gamma"}, {}},
      {"the Name in case only, in place", 1, Keys::kAltN, "BETA", {"alpha", "BETA", "gamma"}, {}},
      {"the Name moving to its sorted place",
       0,
       Keys::kAltN,
       "zeta",
       {"beta", "gamma", "zeta"},
       {}},
      {"the Name onto another entry's",
       0,
       Keys::kAltN,
       "Gamma",
       {"alpha", "beta", "gamma"},
       {std::string(kNameUsed)}},
  };
  for (const Case& c : cases) {
    backend.Forget();
    Database("lor.ini", {MakeEntry("alpha", "first", "a.txt"), MakeEntry("beta", "second", "b.txt"),
                         MakeEntry("gamma", "third", "c.txt")});
    const std::string before = dir.Read("lor.ini");
    app.st.path.levels[0].current.Set(1);
    for (int i = 0; i < c.down; ++i) Keys({Keys::kDown});
    Keys({Keys::kAltA});
    Field(c.hotKey, c.typed);
    Keys({Keys::kEnter});
    if (!c.messages.empty()) Keys({' '});
    Keys({Keys::kEsc});
    Browse();

    EXPECT_EQ(EveryMessageShown(), c.messages) << c.what;
    const auto db = Read("lor.ini");
    EXPECT_EQ(db.count, 3u) << c.what;
    EXPECT_EQ(NamesOf(db.entries), c.names) << c.what;
    if (!c.messages.empty()) {
      EXPECT_EQ(dir.Read("lor.ini"), before) << c.what << ": changed";
    }
  }
}

// Values as long as their whole fields (written by lorcat or another
// program; typing stops one short): a field visited and left as it was is
// no change, and the database file is not touched.
TEST_F(Changes, AVisitedFullLengthFieldIsNotAnAlteration) {
  const std::string name = "abcdefghijklmno";                  // 15
  const std::string file = std::string(60, 'f') + ".txt";      // 64
  const std::string description = std::string(40, 'd') + "e";  // 41
  for (int hotKey : {Keys::kAltN, Keys::kAltF, Keys::kAltD}) {
    backend.Forget();
    Database("lor.ini",
             {MakeEntry("Aardvark", "first", "a.txt"), MakeEntry(name, description, file)});
    const std::string before = dir.Read("lor.ini");
    app.st.path.levels[0].current.Set(2);
    Keys({Keys::kAltA, hotKey, Keys::kEnter, Keys::kEnter, ' ', Keys::kEsc});
    Browse();
    EXPECT_EQ(EveryMessageShown(), Texts{"Item NOT Altered"}) << hotKey;
    EXPECT_EQ(dir.Read("lor.ini"), before) << hotKey;
  }
}

TEST_F(Changes, AnAmendedEntryTakesAllItsFieldsAlong) {
  Database("lor.ini", {MakeEntry("alpha", "first", "a.txt"), MakeEntry("beta", "second", "b.txt")});
  Keys({Keys::kAltA});
  Field(Keys::kAltN, "omega");
  Field(Keys::kAltD, "last now");
  Keys({Keys::kAltT, Keys::kEnter, Keys::kEsc});
  Browse();
  const auto db = Read("lor.ini");
  ASSERT_EQ(NamesOf(db.entries), (Names{"beta", "omega"}));
  EXPECT_EQ(db.entries[1].description.View(), "last now");
  EXPECT_EQ(db.entries[1].file.View(), "a.txt");
  EXPECT_EQ(db.entries[1].Type(), LorLib::kWindowsHelp);
  EXPECT_EQ(db.entries[0].description.View(), "second");
}

TEST_F(Changes, DeletingMovesTheBarUpOnlyFromTheLastEntry) {
  struct Case {
    const char* what;
    std::vector<int> toEntry;
    Names names;
    std::uint32_t current;
  };
  const Case cases[] = {
      {"the last of three", {Keys::kCtrlPgDn}, {"a", "b"}, 2},
      {"the middle one", {Keys::kDown}, {"a", "c"}, 2},
      {"the first one", {}, {"b", "c"}, 1},
  };
  for (const Case& c : cases) {
    Database("lor.ini", {MakeEntry("a"), MakeEntry("b"), MakeEntry("c")});
    app.st.path.levels[0].current.Set(1);
    for (int k : c.toEntry) Keys({k});
    Keys({Keys::kDel, 'y', Keys::kEsc});
    Browse();
    EXPECT_EQ(NamesOf(Read("lor.ini").entries), c.names) << c.what;
    EXPECT_EQ(Current(), c.current) << c.what;
    // The bar is drawn where the current record is.
    EXPECT_EQ(con.Screen().cells[kListTop + c.current - 1][30].attr, app.screen.attr.highlight)
        << c.what;
    EXPECT_EQ(ListRow(2), std::string(60, ' ')) << c.what << ": the old last row is cleared";
  }
}

TEST_F(Changes, DeletingTheOnlyEntryRemovesTheFile) {
  Database("lor.ini", {MakeEntry("Docs", "Documents", "docs.lor", LorLib::kTopic)});
  Database("docs.lor", {MakeEntry("only")});
  Keys({Keys::kEnter, Keys::kDel, 'Y', Keys::kDel, Keys::kEsc, Keys::kEsc});
  Browse();
  EXPECT_FALSE(dir.Exists("docs.lor"));
  EXPECT_EQ(app.st.path.levels[1].current.Get(), 1u);
  EXPECT_EQ(EveryMessageShown(), Texts{}) << "Delete on the empty list then does nothing";
}

TEST_F(Changes, AnsweringNoDeletesNothing) {
  Database("lor.ini", {MakeEntry("a"), MakeEntry("b")});
  const std::string before = dir.Read("lor.ini");
  Keys({Keys::kDel, 'n', ' ', Keys::kEsc});
  Browse();
  EXPECT_EQ(EveryMessageShown(), Texts{"Item NOT Deleted"});
  EXPECT_EQ(dir.Read("lor.ini"), before);
}

// --- another program changes the same database while the list is shown

// A second program on the same drive C:, changing databases through the same
// database code with files of its own.
struct OtherProgram {
  explicit OtherProgram(const std::string& driveC) : host(driveC, "lor19", {}, {}) {}
  void Add(std::string_view database, const Entry& entry) {
    db.Open(f, database, LorLib::OpenMode::kCreateForChange);
    ASSERT_EQ(f.result, FileSys2::fileOk);
    ASSERT_EQ(db.AddEntry(f, entry), LorLib::ChangeResult::kDone);
    fs.CloseFile(f);
  }
  void Delete(std::string_view database, std::string_view name) {
    db.Open(f, database, LorLib::OpenMode::kChange);
    Entry key = MakeEntry(name);
    const LorLib::EntryPlace place = db.FindEntry(f, key);
    ASSERT_TRUE(place.found) << name;
    ASSERT_EQ(db.DeleteEntry(f, place.index), LorLib::ChangeResult::kDone);
    fs.CloseFile(f);
  }
  Dos::Host host;
  FileSys2::FileSystem fs{host};
  LorLib::Database db{fs, host};
  LorLib::DatabaseFile f;
};

TEST_F(Changes, AChangeWorksOnTheDatabaseAsItStandsNotAsItWasShown) {
  const auto five = [] {
    std::vector<Entry> e;
    for (const char* n : {"E1", "E2", "E3", "E4", "E5"})
      e.push_back(MakeEntry(n, "about " + std::string(n)));
    return e;
  };
  struct Case {
    const char* what;
    std::vector<Entry> shown;                      // lor.ini when the browser starts
    std::function<void(OtherProgram&)> meanwhile;  // what the other program does
    std::vector<int> keys;                         // the browser's keys after that
    Names names;                                   // lor.ini afterwards
    Texts messages;
    std::string changedDescription;  // of E4, when the case amends it
  };
  const std::string docs = "C:\\docs.lor";
  const Case cases[] = {
      {"a topic shown empty gets its first entry elsewhere; the add here joins it",
       {MakeEntry("Docs", "", "docs.lor", LorLib::kTopic)},
       [&](OtherProgram& o) { o.Add(docs, MakeEntry("Xone")); },
       {Keys::kEnter, Keys::kF12, Keys::kIns},
       {"Xone", "Ytwo"},
       {std::string(kAdded)},
       ""},
      {"the bar on E4 while E2 goes: the delete takes E4, not the entry now there",
       five(),
       [](OtherProgram& o) { o.Delete("C:\\lor.ini", "E2"); },
       {Keys::kDown, Keys::kDown, Keys::kDown, Keys::kF12, Keys::kDel, 'Y'},
       {"E1", "E3", "E5"},
       {},
       ""},
      {"the bar on E4 while E4 goes: nothing more is deleted",
       five(),
       [](OtherProgram& o) { o.Delete("C:\\lor.ini", "E4"); },
       {Keys::kDown, Keys::kDown, Keys::kDown, Keys::kF12, Keys::kDel, 'Y', ' '},
       {"E1", "E2", "E3", "E5"},
       {"Entry No Longer There"},
       ""},
      {"the bar on E4 while an entry comes in front: the amend changes E4",
       five(),
       [](OtherProgram& o) { o.Add("C:\\lor.ini", MakeEntry("A0", "about A0")); },
       {Keys::kDown, Keys::kDown, Keys::kDown, Keys::kF12, Keys::kAltA},
       {"A0", "E1", "E2", "E3", "E4", "E5"},
       {},
       "changed"},
      {"the bar on E4 while E4 goes: the amend stores nothing",
       five(),
       [](OtherProgram& o) { o.Delete("C:\\lor.ini", "E4"); },
       {Keys::kDown, Keys::kDown, Keys::kDown, Keys::kF12, Keys::kAltA},
       {"E1", "E2", "E3", "E5"},
       {"Entry No Longer There"},
       "changed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    backend.Forget();
    std::filesystem::remove(dir / "docs.lor");
    Database("lor.ini", c.shown);
    OtherProgram other(dir.path());
    onF12 = [&] { c.meanwhile(other); };
    for (int k : c.keys) Keys({k});
    if (c.keys.back() == Keys::kIns) {
      Field(Keys::kAltN, "Ytwo");
      Keys({Keys::kEnter, ' '});
    } else if (c.keys.back() == Keys::kAltA) {
      Field(Keys::kAltD, c.changedDescription);
      Keys({Keys::kEnter});
      if (!c.messages.empty()) Keys({' '});
    }
    Keys({Keys::kAltX});  // leaves from the level on screen, which stays drawn
    Browse();

    EXPECT_EQ(EveryMessageShown(), c.messages);
    const bool inDocs = c.shown.size() == 1;
    const auto db = Read(inDocs ? "docs.lor" : "lor.ini");
    EXPECT_EQ(NamesOf(db.entries), c.names);
    for (const Entry& e : db.entries) {
      const bool amended = !c.changedDescription.empty() && e.name == "E4";
      if (!inDocs) {
        EXPECT_EQ(e.description.ToString(),
                  amended ? c.changedDescription : "about " + e.name.ToString())
            << e.name.ToString();
      }
    }
    // The list is drawn again from the file as it now stands.
    for (std::size_t i = 0; i < c.names.size() && i < 16; ++i) {
      EXPECT_EQ(ListRow(static_cast<int>(i)).substr(1, c.names[i].size()), c.names[i]) << i;
    }
    EXPECT_EQ(ListRow(static_cast<int>(c.names.size())), std::string(60, ' '));
  }
}

// Processes adding distinct Names to one topic at once, each through the
// browser's add with a topic it was shown empty (no file yet): every add is
// answered "Entry Added", and the file holds every Name once, in order.
TEST(ManyWriters, AddsAtOnceLoseNothingAndDoubleNothing) {
  constexpr int kProcesses = 8;
  constexpr int kAdds = 200;
  LorTest::TempDir dir;
  auto nameOf = [](int add, int process) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "N%03d-P%d", add, process);
    return std::string(buf);
  };
  int go[2];
  ASSERT_EQ(::pipe(go), 0);
  std::vector<pid_t> children;
  for (int p = 0; p < kProcesses; ++p) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(go[1]);
      char c;
      (void)!::read(go[0], &c, 1);  // all start together when the pipe closes
      LorTest::Rig rig(LorTest::RigOptions().Record().Drive(dir.path()));
      Browser::SetUpScreen(rig.app);
      Lor19::TopicLevel& level = rig.app.st.path.levels[0];
      level.databaseFileName.Assign("C:\\many.lor");
      LorLib::DatabaseFile file;
      int added = 0;
      for (int i = 0; i < kAdds; ++i) {
        rig.backend.Forget();
        rig.backend.PushKey(' ');
        Entries::AddToTopic(rig.app, file, MakeEntry(nameOf(i, p)));
        added += rig.backend.Showed("Entry Added") ? 1 : 0;
      }
      ::_exit(added == kAdds ? 0 : 1);
    }
    children.push_back(child);
  }
  ::close(go[0]);
  ::close(go[1]);
  for (pid_t child : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "a process was not answered \"Entry Added\" every time";
  }
  Names want;
  for (int i = 0; i < kAdds; ++i) {
    for (int p = 0; p < kProcesses; ++p) want.push_back(nameOf(i, p));
  }
  std::sort(want.begin(), want.end(), [](const std::string& a, const std::string& b) {
    return LorLib::CompareNames(a, b) < 0;
  });
  const auto db = ReadDatabase(dir / "many.lor");
  EXPECT_EQ(db.count, want.size());
  const Names got = NamesOf(db.entries);
  EXPECT_EQ(got, want);
}

// --- the delete dialog alone

class DeleteDialog : public Changes {
 protected:
  void SetUp() override {
    Changes::SetUp();
    app.pointer.present = con.MouseReset();
    Browser::SetUpScreen(app);
    Browser::OpenDialog(app, 60, 16, "");
    Browser::DrawKeyBar(app);
  }
};

TEST_F(DeleteDialog, OnlyYesDeletes) {
  struct Case {
    int key;
    bool yes;
  };
  const Case cases[] = {
      {'Y', true},         {'y', true},         {'N', false},
      {'n', false},        {Keys::kEsc, false}, {Keys::kEnter, false},
      {'x', false},        {' ', false},        {Keys::AltKey('Y'), false},
      {Keys::kDel, false}, {Keys::kF1, false},  {256 + 'Y', false},
  };
  for (const Case& c : cases) {
    backend.PushKey(c.key);
    EXPECT_EQ(Entries::ConfirmDelete(app), c.yes) << "key " << c.key;
  }
}

TEST_F(DeleteDialog, ClicksOnItsZones) {
  // After the click the script holds 'Y': a click that gives no key leaves the
  // answer to it.
  struct Case {
    int col, row;
    bool yes;
    bool keyLeft;
  };
  const Case cases[] = {
      {31, 10, true, true},  {39, 10, true, true},  {40, 10, false, true}, {47, 10, false, true},
      {30, 10, true, false}, {48, 10, true, false}, {35, 11, true, false}, {35, 12, true, false},
  };
  for (const Case& c : cases) {
    backend.PushMouse(0, c.col, c.row);
    backend.PushClick(c.col, c.row);
    backend.PushKey('Y');
    EXPECT_EQ(Entries::ConfirmDelete(app), c.yes) << "click at " << c.col << "," << c.row;
    EXPECT_EQ(!backend.ScriptDone(), c.keyLeft) << "click at " << c.col << "," << c.row;
    while (!backend.ScriptDone()) app.tk.PollKey();
  }
}

// Only the left button answers: a right click or a wheel turn on Yes or No
// leaves the answer to the key after it.
TEST_F(DeleteDialog, OnlyTheLeftButtonAnswers) {
  struct Case {
    const char* what;
    int col;
    bool wheel;  // else a right click
    int key;
    bool yes;
  };
  const Case cases[] = {
      {"right click on Yes", 35, false, 'N', false},
      {"right click on No", 44, false, 'Y', true},
      {"wheel on Yes", 35, true, 'N', false},
      {"wheel on No", 44, true, 'Y', true},
  };
  for (const Case& c : cases) {
    backend.PushMouse(0, c.col, 10);
    if (c.wheel) {
      backend.PushWheel(1, c.col, 10);
    } else {
      backend.PushClick(c.col, 10, 2);
    }
    backend.PushKey(c.key);
    EXPECT_EQ(Entries::ConfirmDelete(app), c.yes) << c.what;
    EXPECT_TRUE(backend.ScriptDone()) << c.what << ": the key answered";
  }
}

// The delete question over the browser's dialog, no zone lit, the pointer below
// it: the key line on the box's first row, the question on its third, the
// shadow, the key bar dimmed.
const LorTest::Picture kDeleteDialog{
    {
        "                                  Lor 1.9.xx                           12:00 am ",
        " ESC, BACKSPACE : Exit  F1 : Help  /, F3 : Find                                 ",
        "                                                                                ",
        "       ┌────────────────────────────────────────────────────────────────┐       ",
        "       │ ┌────────────────────────────────────────────────────────────┐ │       ",
        "       │ │                                                            │ │       ",
        "       │ │                                                            │ │       ",
        "       │ │                                                            │ │       ",
        "       │ │                                                            │ │       ",
        "       │ │                                                            │ │       ",
        "       │ │                      Y : Yes  N : No                       │ │       ",
        "       │ │                                                            │ │       ",
        "       │ │                     Delete This Entry?                     │ │       ",
        "       │ │                                                            │ │       ",
        "       │ │                                                            │ │       ",
        "       │ │                                                            │ │       ",
        "       │ │                                                            │ │       ",
        "       │ │                                                            │ │       ",
        "       │ │                                                            │ │       ",
        "       │ │                                                            │ │       ",
        "       │ │                                                            │ │       ",
        "       │ └────────────────────────────────────────────────────────────┘ │       ",
        "       └────────────────────────────────────────────────────────────────┘       ",
        "                                                                                ",
        "                                                                                ",
    },
    {
        "pppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppp",
        "mmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmm",
        "gggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggg",
        "gggggggbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbdggggggg",
        "gggggggbldddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddbld..ggggg",
        "gggggggbldllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllbld..ggggg",
        "gggggggbldllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllbld..ggggg",
        "gggggggbldllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllbld..ggggg",
        "gggggggbldllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllbld..ggggg",
        "gggggggbldllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllbld..ggggg",
        "gggggggbldlllllllllllllllllllkkkKkkkkkkkkKkkkkkkkkklllllllllllllllllllbld..ggggg",
        "gggggggbldlllllllllllllllllllpppppppppppppppppppppp..lllllllllllllllllbld..ggggg",
        "gggggggbldlllllllllllllllllllpppppppppppppppppppppp..lllllllllllllllllbld..ggggg",
        "gggggggbldlllllllllllllllllllpppppppppppppppppppppp..lllllllllllllllllbld..ggggg",
        "gggggggbldlllllllllllllllllllll......................lllllllllllllllllbld..ggggg",
        "gggggggbldllllllllllllllllllllllllllllllllll*lllllllllllllllllllllllllbld..ggggg",
        "gggggggbldllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllbld..ggggg",
        "gggggggbldllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllbld..ggggg",
        "gggggggbldllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllbld..ggggg",
        "gggggggbldllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllbld..ggggg",
        "gggggggbldllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllbld..ggggg",
        "gggggggbldbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbld..ggggg",
        "gggggggbddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddd..ggggg",
        "ggggggggg..................................................................ggggg",
        "gggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggg",
    }};

TEST_F(DeleteDialog, LayoutAndTheZoneUnderThePointer) {
  con.Flush();
  const Tui::Frame before = con.Screen();
  const Lor19::Attributes& a = app.screen.attr;
  backend.PushMouse(0, 35, 10);  // over Yes
  backend.PushPause(5);
  backend.PushMouse(0, 44, 10);  // over No
  backend.PushPause(5);
  backend.PushMouse(0, 44, 15);  // off the dialog
  backend.PushKey('n');
  EXPECT_FALSE(Entries::ConfirmDelete(app));

  const std::string keys = " Y : Yes  N : No ";
  const LorTest::AttrLegend legend = {
      {'k', a.keyBar}, {'h', a.keyBarHot}, {'p', a.keyPress}, {'q', a.panel}};
  int step = 0;  // 0 nothing lit yet, 1 Yes lit, 2 No lit, 3 put out again
  for (const Tui::Frame& f : backend.frames) {
    if (Tui::RowText(f, 12).find("Delete This Entry?") == std::string::npos) continue;
    const bool yesLit = CellsAre(f, 31, 10, keys.substr(0, 9), "pppp pppp", legend);
    const bool noLit = CellsAre(f, 40, 10, keys.substr(9, 8), "pppp ppp", legend);
    const bool none =
        CellsAre(f, 29, 10, "   Y : Yes  N : No    ", "kkkhkkkkkkkkhkkkkkkkkk", legend);
    if (step == 0 && yesLit) step = 1;
    if (step == 1 && noLit) step = 2;
    if (step == 2 && none) {
      // The whole dialog once the pointer has left it (it opens with Yes lit:
      // the pointer starts there).
      EXPECT_TRUE(LorTest::ScreenIs(f, kDeleteDialog, LorTest::AttributeLegend(a)));
      step = 3;
    }
  }
  EXPECT_EQ(step, 3);
  for (int r = 2; r < Tui::kScreenRows; ++r) {
    for (int c = 0; c < Tui::kScreenCols; ++c) {
      ASSERT_EQ(con.Screen().cells[r][c], before.cells[r][c]) << "cell " << c << "," << r;
    }
  }
}

// --- media that refuse writes, for real

class ReadOnlyTopic : public Changes {
 protected:
  void SetUp() override {
    Changes::SetUp();
    if (!ro.ready()) GTEST_SKIP() << ro.why();
    Database("lor.ini", {MakeEntry("Empty", "", "ro\\empty.lor", LorLib::kTopic),
                         MakeEntry("Locked", "", "ro\\locked.lor", LorLib::kTopic)});
    Database("ro/locked.lor", {MakeEntry("a", "one"), MakeEntry("b", "two")});
    Database("ro/single.lor", {MakeEntry("only")});
    if (!ro.Seal()) GTEST_SKIP() << ro.why();
  }
  LorTest::ReadOnlyDir ro{dir / "ro"};
};

TEST_F(ReadOnlyTopic, EveryChangeIsRefusedAndNothingChanges) {
  const std::string before = dir.Read("ro/locked.lor");
  Keys({Keys::kDown, Keys::kEnter, Keys::kIns});
  Field(Keys::kAltN, "c");
  Keys({Keys::kEnter, ' ', Keys::kAltA});
  Field(Keys::kAltD, "changed");
  Keys({Keys::kEnter, ' ', Keys::kDown, Keys::kAltA});
  Field(Keys::kAltN, "renamed");
  Keys({Keys::kEnter, ' ', Keys::kDel, 'y', ' ', Keys::kEsc, Keys::kEsc});
  Browse();

  const std::string denied(kDenied);
  EXPECT_EQ(EveryMessageShown(), (Texts{denied, denied, denied, denied}));
  EXPECT_EQ(dir.Read("ro/locked.lor"), before);
  EXPECT_EQ(app.st.path.levels[1].current.Get(), 2u);
}

TEST_F(ReadOnlyTopic, TheOnlyEntryOfAReadOnlyTopicStays) {
  Database("lor.ini", {MakeEntry("Single", "", "ro\\single.lor", LorLib::kTopic)});
  Keys({Keys::kEnter, Keys::kDel, 'y', ' ', Keys::kEsc, Keys::kEsc});
  Browse();
  EXPECT_EQ(EveryMessageShown(), Texts{std::string(kDenied)});
  EXPECT_EQ(Read("ro/single.lor").count, 1u);
}

TEST_F(ReadOnlyTopic, ATopicWithoutEntriesCannotBeCreated) {
  Keys({Keys::kEnter, Keys::kIns});
  Field(Keys::kAltN, "x");
  Keys({Keys::kEnter, ' ', Keys::kEsc, Keys::kEsc});
  Browse();
  EXPECT_EQ(EveryMessageShown(), Texts{"Unable To Create Database"});
  EXPECT_FALSE(dir.Exists("ro/empty.lor"));
}

// A medium that fills up: a write that fails part-way is reported, never
// answered "Entry Added", and what was stored before stays.
using FullMedium = LorTest::FullMediumOn<Changes, &Changes::dir>;

TEST_F(FullMedium, AnAddThatDoesNotFitIsAWriteError) {
  // 33 entries fill 4030 of the 4096 bytes; a 34th does not fit.
  std::vector<Entry> entries;
  for (int i = 0; i < 33; ++i) entries.push_back(MakeEntry("m" + std::to_string(100 + i)));
  Database("small/full.lor", entries);
  Database("lor.ini", {MakeEntry("Full", "", "small\\full.lor", LorLib::kTopic)});
  for (const char* name : {"zz", "aa"}) {
    backend.Forget();
    app.st.path.depth = 0;
    Keys({Keys::kEnter, Keys::kIns});
    Field(Keys::kAltN, name);
    Keys({Keys::kEnter, ' ', Keys::kEsc, Keys::kEsc});
    Browse();
    EXPECT_EQ(EveryMessageShown(), Texts{std::string(kWriteError)}) << "adding " << name;
    const auto db = Read("small/full.lor");
    EXPECT_EQ(db.count, 33u) << "adding " << name;
    EXPECT_EQ(NamesOf(db.entries), NamesOf(entries)) << "adding " << name;
  }
}

TEST_F(FullMedium, AnAmendedNameThatDoesNotFitIsAWriteErrorAndTheOldEntryStays) {
  std::vector<Entry> entries;
  for (int i = 0; i < 33; ++i) entries.push_back(MakeEntry("m" + std::to_string(100 + i)));
  Database("small/full.lor", entries);
  Database("lor.ini", {MakeEntry("Full", "", "small\\full.lor", LorLib::kTopic)});
  Keys({Keys::kEnter, Keys::kAltA});
  Field(Keys::kAltN, "renamed");
  Keys({Keys::kEnter, ' ', Keys::kEsc, Keys::kEsc});
  Browse();
  EXPECT_EQ(EveryMessageShown(), Texts{std::string(kWriteError)});
  EXPECT_EQ(NamesOf(Read("small/full.lor").entries), NamesOf(entries));
}

TEST_F(FullMedium, ANewTopicFileThatCannotBeWrittenIsRemoved) {
  dir.Write("small/filler", std::string(4096, 'x'));
  Database("lor.ini", {MakeEntry("New", "", "small\\new.lor", LorLib::kTopic)});
  Keys({Keys::kEnter, Keys::kIns});
  Field(Keys::kAltN, "first");
  Keys({Keys::kEnter, ' ', Keys::kEsc, Keys::kEsc});
  Browse();
  EXPECT_EQ(EveryMessageShown(), Texts{std::string(kWriteError)});
  EXPECT_FALSE(dir.Exists("small/new.lor"));
}

}  // namespace

namespace {

// A catalogue that a group shares (mode 2775) where another member has put a
// link to a database of the user's own at the root file or at a topic's file:
// Insert is refused with the write failure, and the file the link leads to is
// untouched. Reading through the link still shows its entries.
class SharedCatalogue : public Changes {};

std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(SharedCatalogue, InsertNeverWritesThroughAPlantedLink) {
  struct Row {
    const char* what;
    const char* linked;  // the catalogue's file that is the link
    const char* target;  // what it leads to, under home/
    bool descend;        // Insert in the topic Docs, not at the root
    std::string_view message;
  };
  const Row rows[] = {
      {"the root file", "lor.ini", "victim.lor", false, kDenied},
      {"a topic's file", "docs.lor", "victim.lor", true, kDenied},
      // An empty topic whose file is a link to nothing: the create fails.
      {"a topic's file leading nowhere", "docs.lor", "absent.lor", true, kCannotCreate},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    std::filesystem::remove_all(dir / "home");
    std::filesystem::remove(dir / "lor.ini");
    std::filesystem::remove(dir / "docs.lor");
    std::filesystem::create_directories(dir / "home");
    LorTest::WriteDatabase(dir / "home/victim.lor",
                           {MakeEntry("Docs", "Documents", "docs.lor", LorLib::kTopic)});
    const std::string before = Bytes(dir / "home/victim.lor");
    if (!row.descend) Database("docs.lor", {MakeEntry("Intro")});
    if (row.descend) {
      Database("lor.ini", {MakeEntry("Docs", "Documents", "docs.lor", LorLib::kTopic)});
    }
    const std::string link = dir / row.linked;
    ASSERT_EQ(::symlink((dir / ("home/" + std::string(row.target))).c_str(), link.c_str()), 0);
    // Another member's link where root can make one; the user's own otherwise,
    // which the shared directory makes no more trusted.
    if (::geteuid() == 0) {
      ASSERT_EQ(::lchown(link.c_str(), 65534, 65534), 0);
    }
    ::chmod(dir.path().c_str(), 02775);

    backend.frames.clear();
    if (row.descend) Keys({Keys::kEnter});
    Keys({Keys::kIns});
    Field(Keys::kAltN, "Planted");
    Keys({Keys::kEnter, ' ', Keys::kEsc});
    if (row.descend) Keys({Keys::kEsc});
    Browse();
    ::chmod(dir.path().c_str(), 0700);

    EXPECT_EQ(EveryMessageShown(), Texts{std::string(row.message)});
    EXPECT_EQ(Bytes(dir / "home/victim.lor"), before) << "written through the link";
    EXPECT_FALSE(std::filesystem::exists(dir / "home/absent.lor")) << "created through the link";
  }
}

}  // namespace
