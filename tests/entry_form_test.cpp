// The entry form on the in-memory console: its layout, the hot keys and the
// line editor on each field, the trimming and upper-casing rules, the Type
// cycle, the change test at Enter, and the mouse zones of its key bar and
// fields.
#include "entries/entry_form.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "browser/mouse.h"
#include "browser/screen.h"
#include "core/app.h"
#include "tests/support/attribute_legend.h"
#include "tests/support/database.h"
#include "tests/support/rig.h"
#include "tests/support/screen_check.h"
#include "tests/support/temp_dir.h"
#include "tui/keys.h"

namespace {

using LorTest::CellsAre;
using LorTest::MakeEntry;

// Screen rows of the form: its key bar, then the value rows of the fields.
constexpr int kKeyBarRow = 6;
constexpr int kNameRow = 8;
constexpr int kFileRow = 11;
constexpr int kDescriptionRow = 14;
constexpr int kTypeRow = 17;

// The form over the browser's dialog, with a mouse, every frame kept.
struct Form : testing::Test, LorTest::Rig {
  Form() : LorTest::Rig(LorTest::RigOptions().Mouse().Record()) {}
  LorLib::Entry entry = MakeEntry("old", "old desc", "OLD.TXT", LorLib::kLorPage);

  void SetUp() override {
    app.pointer.present = con.MouseReset();
    Browser::SetUpScreen(app);
    Browser::OpenDialog(app, 60, 16, "Topics List");
    Browser::DrawKeyBar(app);
    Browser::ShowPointer(app);
    con.Flush();
  }

  void Keys(std::initializer_list<int> keys) { backend.PushKeys(keys); }
  void Text(std::string_view text) { backend.PushText(text); }

  // The last frame shown with the form up.
  const Tui::Frame* FormFrame() const {
    const Tui::Frame* found = nullptr;
    for (const Tui::Frame& f : backend.frames) {
      if (Tui::RowText(f, 7).find(" Name ") != std::string::npos) found = &f;
    }
    return found;
  }
};

// A value row of the form: columns 1..66 blank but for the value at column 2.
std::string ValueRow(std::string_view value) {
  std::string row = " " + std::string(value);
  row.resize(66, ' ');
  return row;
}

// The form over the browser, the pointer at the top left: its key bar, the
// Name, File and Description boxes, the Type box on the right, the shadow,
// the browser's key bar dimmed.
const LorTest::Picture kEntryForm{
    {
        "                                  Lor 1.9.xx                           12:00 am ",
        " ESC, BACKSPACE : Exit  F1 : Help  /, F3 : Find                                 ",
        "                                                                                ",
        "       ┌────────────────────────────────────────────────────────────────┐       ",
        "       │ ┌─ Topics List ──────────────────────────────────────────────┐ │       ",
        "       │ │                                                            │ │       ",
        "        N : Name  F : File  D : Desc  T : Type  ESC : Abort  Enter : Done       ",
        "      ┌─ Name ───────────────────────────────────────────────────────────┐      ",
        "      │ old                                                              │      ",
        "      └──────────────────────────────────────────────────────────────────┘      ",
        "      ┌─ File ───────────────────────────────────────────────────────────┐      ",
        "      │ OLD.TXT                                                          │      ",
        "      └──────────────────────────────────────────────────────────────────┘      ",
        "      ┌─ Description ────────────────────────────────────────────────────┐      ",
        "      │ old desc                                                         │      ",
        "      └──────────────────────────────────────────────────────────────────┘      ",
        "                                               ┌─ Type ──────────────────┐      ",
        "                                               │    Lor Page (Text file) │      ",
        "                                               └─────────────────────────┘      ",
        "       │                                                                        ",
        "       │ │                                                            │ │       ",
        "       │ └────────────────────────────────────────────────────────────┘ │       ",
        "       └────────────────────────────────────────────────────────────────┘       ",
        "                                                                                ",
        "                                                                                ",
    },
    {
        "*ppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppp",
        "mmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmm",
        "gggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggg",
        "gggggggbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbdggggggg",
        "gggggggblddldddddddddddlddddddddddddddddddddddddddddddddddddddddddddddbld..ggggg",
        "gggggggbldllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllbld..ggggg",
        "ggggggkkKkkkkkkkkkKkkkkkkkkkKkkkkkkkkkKkkkkkkkkkKKKkkkkkkkkkkKKKKKkkkkkkkk.ggggg",
        "ggggggDDBBBBBBDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDB..gggg",
        "ggggggDppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppB..gggg",
        "ggggggDBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB..gggg",
        "ggggggDDBBBBBBDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDB..gggg",
        "ggggggDppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppB..gggg",
        "ggggggDBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB..gggg",
        "ggggggDDBBBBBBBBBBBBBDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDB..gggg",
        "ggggggDppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppB..gggg",
        "ggggggDBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB..gggg",
        "ggggggpppppppppppppppppppppppppppppppppppppppppDDBBBBBBDDDDDDDDDDDDDDDDDDB..gggg",
        "ggggggpppppppppppppppppppppppppppppppppppppppppDpppppppppppppppppppppppppB..gggg",
        "ggggggpppppppppppppppppppppppppppppppppppppppppDBBBBBBBBBBBBBBBBBBBBBBBBBB..gggg",
        "gggggggb....................................................................gggg",
        "gggggggbldllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllbld..ggggg",
        "gggggggbldbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbld..ggggg",
        "gggggggbddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddd..ggggg",
        "ggggggggg..................................................................ggggg",
        "gggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggg",
    }};

TEST_F(Form, OpensOverTheBrowserAndGivesBackWhatItCovered) {
  con.Flush();
  const Tui::Frame before = con.Screen();
  Keys({Keys::kEsc});
  EXPECT_FALSE(Entries::EntryForm(app, entry));

  const Tui::Frame* f = FormFrame();
  ASSERT_NE(f, nullptr);
  EXPECT_TRUE(LorTest::ScreenIs(*f, kEntryForm, LorTest::AttributeLegend(attr)));

  // Closed: the screen is as before, the key bar redrawn.
  for (int r = 2; r < Tui::kScreenRows; ++r) {
    for (int c = 0; c < Tui::kScreenCols; ++c) {
      ASSERT_EQ(con.Screen().cells[r][c], before.cells[r][c]) << "cell " << c << "," << r;
    }
  }
  EXPECT_TRUE(CellsAre(con.Screen(), 1, 1, "ESC", attr.keyBarHot));
}

// Each field's hot key, what is typed into it (after Esc empties it), and what
// the form stores and shows.
TEST_F(Form, FieldsKeepTheirRulesAfterEditing) {
  struct Case {
    int hotKey;
    std::string typed;
    std::string stored;
  };
  const Case cases[] = {
      {Keys::kAltN, "ls  -l  extra", "ls -l"},               // two words, one blank, third dropped
      {Keys::kAltN, "  ls   ", "ls"},                        // one word: no trailing blank
      {Keys::kAltN, "Ab Cd", "Ab Cd"},                       // case as typed
      {Keys::kAltN, "abcdefghijklmnopq", "abcdefghijklmn"},  // 14 characters
      // The File is kept as typed: the case of a host path names another file.
      {Keys::kAltF, "docs\\Read me.txt z", "docs\\Read me.txt"},
      {Keys::kAltF, "pages/intro.md", "pages/intro.md"},
      {Keys::kAltF, "~/notes/Read.Me", "~/notes/Read.Me"},
      {Keys::kAltF, std::string(70, 'f'), std::string(63, 'f')},
      {Keys::kAltD, "  two  blanks  ", "  two  blanks  "},  // exactly as typed
      {Keys::kAltD, std::string(45, 'd'), std::string(40, 'd')},
  };
  for (const Case& c : cases) {
    backend.Forget();
    LorLib::Entry e = entry;
    Keys({c.hotKey, Keys::kEsc});
    Text(c.typed);
    Keys({Keys::kEnter, Keys::kEnter});
    const bool accepted = Entries::EntryForm(app, e);

    const char* input = c.typed.c_str();
    EXPECT_TRUE(accepted) << "typed [" << input << "]";
    int row = kNameRow;
    std::string got = e.name.ToString();
    if (c.hotKey == Keys::kAltF) {
      row = kFileRow;
      got = e.file.ToString();
    } else if (c.hotKey == Keys::kAltD) {
      row = kDescriptionRow;
      got = e.description.ToString();
    }
    EXPECT_EQ(got, c.stored) << "typed [" << input << "]";
    const Tui::Frame* f = FormFrame();
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(CellsAre(*f, 7, row, ValueRow(c.stored), attr.panel)) << "typed [" << input << "]\n"
                                                                      << LorTest::ScreenDump(*f);
  }
}

// The answer at the end: true only for Enter with a field changed. The entry
// holds the edits whatever the answer.
TEST_F(Form, AcceptedOnlyWithAChange) {
  struct Case {
    const char* what;
    std::vector<int> keys;
    bool accepted;
    std::string name;
    std::uint16_t type;
  };
  const int N = Keys::kAltN, T = Keys::kAltT, Enter = Keys::kEnter, Esc = Keys::kEsc;
  const Case cases[] = {
      {"Enter at once", {Enter}, false, "old", 1},
      {"a field edited back to itself", {N, Enter, Enter}, false, "old", 1},
      {"Alt T seven times", {T, T, T, T, T, T, T, Enter}, false, "old", 1},
      {"Alt T once", {T, Enter}, true, "old", 2},
      {"a letter added", {N, 'x', Enter, Enter}, true, "oldx", 1},
      {"only the case of the Name", {N, Esc, 'O', 'L', 'D', Enter, Enter}, true, "OLD", 1},
      {"Esc after an edit", {N, 'x', Enter, Esc}, false, "oldx", 1},
      {"plain letters are no hot keys",
       {'n', 'N', 'f', 'F', 'd', 'D', 't', 'T', Enter},
       false,
       "old",
       1},
      {"other extended keys do nothing",
       {Keys::kUp, Keys::kF1, Keys::kAltA, Enter},
       false,
       "old",
       1},
  };
  for (bool mouse : {true, false}) {
    app.pointer.present = mouse;
    for (const Case& c : cases) {
      LorLib::Entry e = entry;
      for (int k : c.keys) backend.PushKey(k);
      EXPECT_EQ(Entries::EntryForm(app, e), c.accepted) << c.what << (mouse ? "" : ", no mouse");
      EXPECT_EQ(e.name.ToString(), c.name) << c.what;
      EXPECT_EQ(e.Type(), c.type) << c.what;
      EXPECT_TRUE(backend.ScriptDone()) << c.what;
    }
  }
}

TEST_F(Form, TypeCyclesFromSixToTopicAndATypeAboveSixIsShownAsTopic) {
  LorLib::Entry e = entry;
  e.SetType(LorLib::kCompressedProgram);
  Keys({Keys::kAltT, Keys::kEnter});
  EXPECT_TRUE(Entries::EntryForm(app, e));
  EXPECT_EQ(e.Type(), LorLib::kTopic);

  backend.Forget();
  e.SetType(9);
  Keys({Keys::kEnter});
  EXPECT_TRUE(Entries::EntryForm(app, e)) << "the Type was set to Topic: a change";
  EXPECT_EQ(e.Type(), LorLib::kTopic);
  const Tui::Frame* f = FormFrame();
  ASSERT_NE(f, nullptr);
  EXPECT_TRUE(CellsAre(*f, 49, kTypeRow, "                  Topic", attr.panel));
}

// Texts read from a file may carry bytes after their NUL, and a full Name has
// no NUL at all; the editor keeps only what it showed.
TEST_F(Form, EditingKeepsNothingTheFieldDidNotShow) {
  LorLib::Entry e = entry;
  std::memcpy(e.name.c, "ab\0zzzzzzzzzzzz", 15);
  Keys({Keys::kAltN, 'c', Keys::kEnter, Keys::kEnter});
  EXPECT_TRUE(Entries::EntryForm(app, e));
  EXPECT_EQ(e.name.ToString(), "abc");
}

// A value as long as its whole array (written by another program: typing
// stops one short) comes back whole when the field is visited and left, so
// the form reports no change.
TEST_F(Form, AVisitedFullLengthFieldKeepsEveryCharacter) {
  struct Case {
    int hotKey;
    int row;
  };
  const Case cases[] = {
      {Keys::kAltN, kNameRow}, {Keys::kAltF, kFileRow}, {Keys::kAltD, kDescriptionRow}};
  for (const Case& c : cases) {
    LorLib::Entry e = entry;
    e.name.Assign("ABCDEFGHIJKLMNO");                  // 15 characters, no NUL
    e.file.Assign(std::string(63, 'f') + "g");         // 64
    e.description.Assign(std::string(40, 'd') + "e");  // 41
    const LorLib::Entry before = e;
    backend.Forget();
    Keys({c.hotKey, Keys::kEnter, Keys::kEnter});
    EXPECT_FALSE(Entries::EntryForm(app, e)) << "field on row " << c.row << " changed";
    EXPECT_EQ(e.name.View(), before.name.View());
    EXPECT_EQ(e.file.View(), before.file.View());
    EXPECT_EQ(e.description.View(), before.description.View());
    const Tui::Frame* f = FormFrame();
    ASSERT_NE(f, nullptr);
    const std::string shown = c.row == kNameRow   ? before.name.ToString()
                              : c.row == kFileRow ? before.file.ToString()
                                                  : before.description.ToString();
    EXPECT_TRUE(CellsAre(*f, 7, c.row, ValueRow(shown), attr.panel)) << LorTest::ScreenDump(*f);
  }
}

TEST_F(Form, ClicksOnTheKeyBarZonesActLikeTheirKeys) {
  // A click on the Name zone, typing, then a click on the Done zone. (Each
  // round of the form's key loop starts by reading where the pointer is: the
  // pointer is moved there first.)
  backend.PushMouse(0, 10, kKeyBarRow);
  backend.PushClick(10, kKeyBarRow);
  Text("new");
  Keys({Keys::kEnter});
  backend.PushMouse(0, 65, kKeyBarRow);
  backend.PushClick(65, kKeyBarRow);
  LorLib::Entry e = entry;
  EXPECT_TRUE(Entries::EntryForm(app, e));
  EXPECT_EQ(e.name.ToString(), "oldnew");
  EXPECT_TRUE(backend.ScriptDone());

  // Each zone's first and last screen column, and past the zones. After the
  // click the script holds 'z', Enter, Esc: a field zone's editor takes 'z'
  // and Enter and Esc closes the form; otherwise 'z' is ignored and Enter
  // closes it, unless the zone itself closed it.
  struct Case {
    int col;
    std::string changed;  // the field that took 'z', "type", or ""
    bool accepted;
    int keysLeft;
  };
  const Case cases[] = {
      {7, "name", false, 0},
      {16, "name", false, 0},
      {17, "file", false, 0},
      {26, "file", false, 0},
      {27, "description", false, 0},
      {36, "description", false, 0},
      {37, "type", true, 1},
      {46, "type", true, 1},
      {47, "", false, 3},
      {59, "", false, 3},
      {60, "", false, 3},
      {73, "", false, 3},
      {74, "", false, 1},
      {6, "", false, 1},
  };
  for (const Case& c : cases) {
    e = entry;
    backend.PushMouse(0, c.col, kKeyBarRow);
    backend.PushClick(c.col, kKeyBarRow);
    Keys({'z', Keys::kEnter, Keys::kEsc});
    EXPECT_EQ(Entries::EntryForm(app, e), c.accepted) << "column " << c.col;
    int left = 0;
    while (!backend.ScriptDone()) left += app.tk.PollKey() != 0;
    EXPECT_EQ(left, c.keysLeft) << "column " << c.col;
    std::string changed;
    if (e.name.View() != "old") changed += "name";
    if (e.file.View() != "OLD.TXT") changed += "file";
    if (e.description.View() != "old desc") changed += "description";
    if (e.Type() != entry.Type()) changed += "type";
    EXPECT_EQ(changed, c.changed) << "column " << c.col;
  }
}

// The form answers the left button only: a right click or a wheel turn on a
// key bar zone or a value row starts nothing, so 'z' is ignored and Enter
// closes the form unchanged.
TEST_F(Form, OnlyTheLeftButtonActs) {
  struct Case {
    const char* what;
    int col, row;
    bool wheel;  // else a right click
  };
  const Case cases[] = {
      {"right click on the Name zone", 10, kKeyBarRow, false},
      {"right click on the Done zone", 65, kKeyBarRow, false},
      {"right click on the File value", 30, kFileRow, false},
      {"wheel on the Name zone", 10, kKeyBarRow, true},
      {"wheel on the Description value", 30, kDescriptionRow, true},
  };
  for (const Case& c : cases) {
    LorLib::Entry e = entry;
    backend.PushMouse(0, c.col, c.row);
    if (c.wheel) {
      backend.PushWheel(1, c.col, c.row);
    } else {
      backend.PushClick(c.col, c.row, 2);
    }
    Keys({'z', Keys::kEnter, Keys::kEsc});
    EXPECT_FALSE(Entries::EntryForm(app, e)) << c.what;
    int left = 0;
    while (!backend.ScriptDone()) left += app.tk.PollKey() != 0;
    EXPECT_EQ(left, 1) << c.what << ": only Esc is left";
    EXPECT_EQ(e.name.View(), "old") << c.what;
    EXPECT_EQ(e.file.View(), "OLD.TXT") << c.what;
    EXPECT_EQ(e.description.View(), "old desc") << c.what;
    EXPECT_EQ(e.Type(), entry.Type()) << c.what;
  }
}

TEST_F(Form, AClickOnAValueRowEditsThatField) {
  struct Case {
    int col, row;
    const char* field;  // which field took the typed 'z', or "" for none
  };
  const Case cases[] = {
      {6, kNameRow, "name"},  {74, kNameRow, "name"},
      {30, kFileRow, "file"}, {30, kDescriptionRow, "description"},
      {5, kNameRow, ""},      {75, kNameRow, ""},
      {30, kNameRow + 1, ""}, {30, kNameRow - 1, ""},
  };
  for (const Case& c : cases) {
    LorLib::Entry e = entry;
    backend.PushMouse(0, c.col, c.row);
    backend.PushClick(c.col, c.row);
    Keys({'z', Keys::kEnter, Keys::kEsc});
    Entries::EntryForm(app, e);
    while (!backend.ScriptDone()) app.tk.PollKey();
    std::string took;
    if (e.name.View() != "old") took = "name";
    if (e.file.View() != "OLD.TXT") took += "file";
    if (e.description.View() != "old desc") took += "description";
    EXPECT_EQ(took, c.field) << "click at " << c.col << "," << c.row;
  }
}

TEST_F(Form, AHeldClickOnTheTypeRowCountsOnce) {
  LorLib::Entry e = entry;
  backend.PushMouse(1, 50, kTypeRow);
  backend.PushMouse(1, 51, kTypeRow, 30);  // still held, moved
  backend.PushMouse(0, 51, kTypeRow, 30);
  Keys({Keys::kEnter});
  EXPECT_TRUE(Entries::EntryForm(app, e));
  EXPECT_EQ(e.Type(), LorLib::kWindowsHelp);
}

TEST_F(Form, TheZoneUnderThePointerLightsUpUntilThePointerLeavesIt) {
  backend.PushMouse(0, 20, kKeyBarRow);  // the File zone: form columns 11..20
  backend.PushPause(5);
  backend.PushMouse(0, 74, kKeyBarRow);  // past the zones
  Keys({Keys::kEsc});
  LorLib::Entry e = entry;
  Entries::EntryForm(app, e);

  const std::string keys = " N : Name  F : File  D : Desc  T : Type  ESC : Abort  Enter : Done ";
  bool lit = false, outAgain = false;
  for (const Tui::Frame& f : backend.frames) {
    if (Tui::RowText(f, 7).find(" Name ") == std::string::npos) continue;
    // The pointer stands on column 20 (inverted, not checked).
    if (!lit &&
        CellsAre(f, 17, kKeyBarRow, keys.substr(10, 10), "ppp pppppp", {{'p', attr.keyPress}}) &&
        CellsAre(f, 7, kKeyBarRow, keys.substr(0, 10), "khkkkkkkkk",
                 {{'k', attr.keyBar}, {'h', attr.keyBarHot}})) {
      lit = true;
    } else if (lit && CellsAre(f, 17, kKeyBarRow, keys.substr(10, 10), "khkkkkkkkk",
                               {{'k', attr.keyBar}, {'h', attr.keyBarHot}})) {
      outAgain = true;
    }
  }
  EXPECT_TRUE(lit);
  EXPECT_TRUE(outAgain);
}

}  // namespace

// Tab and Shift Tab walk the fields as a Linux user expects (Tab is never
// typed into a field), and the empty form that Insert opens takes typing as
// the Name's; a filled form (Alt A) still takes typing nowhere.
TEST_F(Form, TabWalksTheFieldsAndTheEmptyFormTakesTyping) {
  struct Case {
    const char* what;
    bool empty;             // the form starts on an empty entry
    std::vector<int> keys;  // Enter ends the field, then the form
    std::string name, file, description;
    std::uint16_t type;
    bool accepted;
  };
  using namespace Keys;
  const LorLib::Entry filled = MakeEntry("old", "old desc", "old.txt", LorLib::kLorPage);
  const Case cases[] = {
      {"typing in the empty form starts the Name",
       true,
       {'H', 'i', kEnter, kEnter},
       "Hi",
       "",
       "",
       LorLib::kLorPage,
       true},
      {"tab from nothing edits the Name, then each field in turn",
       true,
       {kTab, 'n', kTab, 'f', kTab, 'd', kEnter, kEnter},
       "n",
       "f",
       "d",
       LorLib::kLorPage,
       true},
      {"tab past the Description marks the Type and goes on to the Name",
       true,
       {kAltD, 'd', kTab, kTab, 'n', kEnter, kEnter},
       "n",
       "",
       "d",
       LorLib::kLorPage,
       true},
      {"shift tab goes back, round past the Type",
       true,
       {kAltF, 'f', kShiftTab, 'n', kShiftTab, kShiftTab, 'd', kEnter, kEnter},
       "n",
       "f",
       "d",
       LorLib::kLorPage,
       true},
      {"alt t still steps the type after a tab onto it",
       true,
       {kAltD, kTab, kAltT, kEnter},
       "",
       "",
       "",
       LorLib::kWindowsHelp,
       true},
      {"on alt a typing goes nowhere",
       false,
       {'z', kEnter},
       "old",
       "old.txt",
       "old desc",
       LorLib::kLorPage,
       false},
      {"the editor's esc keeps editing, then tab moves on",
       false,
       {kAltN, kEsc, 'x', kTab, kEnter, kEnter},
       "x",
       "old.txt",
       "old desc",
       LorLib::kLorPage,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LorLib::Entry e = c.empty ? MakeEntry("", "", "", LorLib::kLorPage) : filled;
    backend.Forget();
    for (int k : c.keys) backend.PushKey(k);
    EXPECT_EQ(Entries::EntryForm(app, e), c.accepted);
    EXPECT_EQ(e.name.ToString(), c.name);
    EXPECT_EQ(e.file.ToString(), c.file);
    EXPECT_EQ(e.description.ToString(), c.description);
    EXPECT_EQ(e.Type(), c.type);
    EXPECT_TRUE(backend.ScriptDone());
  }
}
