// The toolkit on the in-memory console: markup and plain line writers, key
// input, the line editor and the clock, checked cell by cell.
#include "tui/iolib.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/screen_check.h"
#include "tui/keys.h"
#include "tui/memory_backend.h"

namespace {

using LorTest::CellIs;
using LorTest::CellsAre;
using Tui::RowText;

constexpr std::uint8_t kNormal = 0x4E;  // yellow on red
constexpr std::uint8_t kKey = 0x4A;     // light green on red
constexpr std::uint8_t kBracket = 0x0A;

std::string Printable(std::string_view s) {
  std::string out;
  for (unsigned char c : s) {
    if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", c);
      out += buf;
    }
  }
  return out;
}

struct Toolkit : testing::Test {
  Tui::MemoryBackend backend;
  Tui::Console con{backend};
  IOLib::Toolkit tk{con};
  const Tui::Frame& screen() const { return con.Screen(); }
};

// --- markup

struct MarkupCase {
  std::string markup;
  std::string shown;    // the cells drawn, in order
  std::string pattern;  // n normal, k key, g bracket, 0-F colour code over the normal background
};

TEST_F(Toolkit, MarkupComposesByRuleOrder) {
  const MarkupCase cases[] = {
      // The key bar: 42 characters draw 34 cells.
      {" {ESC}, {BACKSPACE} : E@xit  {F1} : @Help ", " ESC, BACKSPACE : Exit  F1 : Help ",
       "nkkknnkkkkkkkkknnnnknnnnkknnnknnnn"},
      {"a@@b", "a@b", "nkn"},
      {"}x]", "}x]", "nnn"},
      {"x{abc", "xabc", "nkkk"},     // a brace never closed
      {"[a]", "a", "g"},             // light green on black over any background
      {"{a[b}c]d", "abcd", "kgnn"},  // closing braces ends brackets' colour too
      {"[a{b]c}d", "abcd", "gknn"},  // and the other way round
      {"{\x8F"
       "a}b",
       "ab", "Fn"},  // a colour code until the span closes
      {"\x80"
       "a\x8A"
       "b\x81"
       "c",
       "abc", "0A1"},  // the whole range of codes
      {"\x90"
       "a",
       "\x90"
       "a",
       "nn"},  // 0x90 is a character
      {"@\x81"
       "xy",
       "xy", "k1"},  // markup after @ acts, the hot letter waits
      {"@[x]y", "xy", "kn"},
      {"@\tb", "\tb", "kn"},                   // a TAB after @ is a hot character 9
      {"{a\tb}", "a       b", "kkkkkkkkk"},    // tab blanks in the current attribute
      {std::string("ab\0cd", 5), "ab", "nn"},  // the text ends at its NUL
  };
  for (const MarkupCase& c : cases) {
    SCOPED_TRACE("markup \"" + Printable(c.markup) + "\"");
    ASSERT_EQ(c.shown.size(), c.pattern.size());
    // The shown text, which key bars find their zones in, is what is drawn.
    EXPECT_EQ(IOLib::MarkupText(c.markup), c.shown);
    Tui::Window w = con.OpenWindow(0, 0, 80, 1, 0x07, false);
    tk.WriteMarkup(w, c.markup, kNormal, kKey);
    EXPECT_TRUE(CellsAre(screen(), 0, 0, c.shown, c.pattern,
                         {{'n', kNormal},
                          {'k', kKey},
                          {'g', kBracket},
                          {'0', 0x40},
                          {'1', 0x41},
                          {'A', 0x4A},
                          {'F', 0x4F}}));
    EXPECT_EQ(con.WhereX(w), static_cast<int>(c.shown.size()));
    EXPECT_TRUE(CellIs(screen(), static_cast<int>(c.shown.size()), 0, ' ', 0x07));
    con.CloseWindow(w);
  }
}

TEST_F(Toolkit, KeyBarIsThirtyFourCells) {
  Tui::Window w = con.OpenWindow(0, 0, 80, 1, 0x07, false);
  tk.WriteMarkup(w, " {ESC}, {BACKSPACE} : E@xit  {F1} : @Help ", 0xF0, 0xF4);
  EXPECT_EQ(con.WhereX(w), 34);
  // The hot cells: ESC 1..3, BACKSPACE 6..14, the x of Exit 19, F1 24..25, the H of Help 29.
  for (int col = 0; col < 34; ++col) {
    bool hot = (col >= 1 && col <= 3) || (col >= 6 && col <= 14) || col == 19 || col == 24 ||
               col == 25 || col == 29;
    EXPECT_EQ(con.CellAt(col, 0).attr, hot ? 0xF4 : 0xF0) << "column " << col;
  }
}

TEST_F(Toolkit, MarkupOnlyDrawsNothing) {
  for (std::string markup : {"", "@", "{}", "[]", "\x85", "@{}"}) {
    SCOPED_TRACE("markup \"" + Printable(markup) + "\"");
    Tui::Window w = con.OpenWindow(0, 0, 80, 1, 0x17, false);
    con.GotoXY(w, 3, 0);
    tk.WriteMarkup(w, markup, kNormal, kKey);
    EXPECT_EQ(con.WhereX(w), 3);
    EXPECT_TRUE(CellsAre(screen(), 0, 0, std::string(80, ' '), 0x17));
    con.CloseWindow(w);
  }
}

// Tab stops are counted from the call's first cell, not from the window's edge.
TEST_F(Toolkit, TabStopsCountFromTheFirstCellOfTheCall) {
  Tui::Window w = con.OpenWindow(2, 0, 70, 2, 0x07, false);
  con.GotoXY(w, 3, 0);
  tk.WriteMarkup(w, "a\tb", kNormal, kKey);
  EXPECT_TRUE(CellsAre(screen(), 5, 0, "a       b", kNormal));
  EXPECT_EQ(con.WhereX(w), 12);

  con.GotoXY(w, 3, 1);
  tk.WriteText(w, "ab\tc\t\td", 0x1F);
  EXPECT_TRUE(CellsAre(screen(), 5, 1,
                       "ab" + std::string(6, ' ') + "c" + std::string(15, ' ') + "d", 0x1F));
}

TEST_F(Toolkit, LineIsCutAtTheWidestScreensCells) {
  // A window wider than the screen shows the cut apart from the clipping: the
  // cursor moves by the number of cells composed.
  constexpr int kCut = IOLib::kMaxLineCells;
  static_assert(kCut == Tui::kMaxCols);
  Tui::Window wide = con.OpenWindow(0, 0, kCut + 40, 1, 0x07, false);
  std::string longer;
  for (int i = 0; i < kCut + 20; ++i) longer += static_cast<char>('A' + i % 26);
  tk.WriteMarkup(wide, longer, kNormal, kKey);
  EXPECT_EQ(con.WhereX(wide), kCut);
  EXPECT_TRUE(CellsAre(screen(), 0, 0, longer.substr(0, 80), kNormal));
  con.GotoXY(wide, 0, 0);
  tk.WriteText(wide, longer, 0x07);
  EXPECT_EQ(con.WhereX(wide), kCut);

  // A TAB met one cell short of the cut draws one blank and ends the line.
  con.GotoXY(wide, 0, 0);
  tk.WriteMarkup(wide, std::string(kCut - 1, 'x') + "\tyz", kNormal, kKey);
  EXPECT_EQ(con.WhereX(wide), kCut);
}

TEST_F(Toolkit, RightEdgeClips) {
  Tui::Window w = con.OpenWindow(10, 2, 30, 1, 0x07, false);
  con.GotoXY(w, 5, 0);
  std::string hundred(100, 'q');
  tk.WriteMarkup(w, hundred, kNormal, kKey);
  EXPECT_TRUE(CellsAre(screen(), 15, 2, std::string(25, 'q'), kNormal));
  EXPECT_TRUE(CellIs(screen(), 40, 2, ' ', 0x07));  // beyond the window
  EXPECT_EQ(con.WhereX(w), 30);                     // after the last column written
  tk.WriteText(w, "more", 0x1F);                    // already right of the window
  EXPECT_EQ(con.WhereX(w), 30);
  EXPECT_TRUE(CellIs(screen(), 40, 2, ' ', 0x07));
}

TEST_F(Toolkit, PlainTextTakesMarkupLiterally) {
  Tui::Window w = con.OpenWindow(0, 0, 80, 1, 0x07, false);
  tk.WriteText(w, "@{x}[y]\x8F", 0x1F);
  EXPECT_TRUE(CellsAre(screen(), 0, 0, "@{x}[y]\x8F", 0x1F));
}

TEST_F(Toolkit, CentredAndRepeated) {
  Tui::Window w = con.OpenWindow(0, 0, 80, 25, 0x07, false);
  std::string text41(41, '*');
  tk.WriteCentred(w, text41, 0x1F, 0, 80, 5, true);
  EXPECT_TRUE(CellIs(screen(), 18, 5, ' ', 0x07));
  EXPECT_TRUE(CellsAre(screen(), 19, 5, text41, 0x1F));
  EXPECT_TRUE(CellIs(screen(), 60, 5, ' ', 0x07));
  EXPECT_TRUE(CellsAre(screen(), 19, 6, std::string(41, '-'), 0x1F));
  EXPECT_TRUE(CellIs(screen(), 60, 6, ' ', 0x07));

  tk.WriteCentred(w, text41, 0x1F, 0, 80, 8, false);
  EXPECT_TRUE(CellsAre(screen(), 0, 9, std::string(80, ' '), 0x07));

  con.GotoXY(w, 2, 12);
  tk.WriteRepeated(w, "ab", 0, 0x1F);
  EXPECT_EQ(con.WhereX(w), 2);
  tk.WriteRepeated(w, "ab", 3, 0x1F);
  EXPECT_TRUE(CellsAre(screen(), 2, 12, "ababab", 0x1F));
  con.ClearWindow(w, 0x07);
  con.GotoXY(w, 2, 12);
  tk.WriteSpaces(w, 5, 0x70);
  EXPECT_TRUE(CellsAre(screen(), 2, 12, "     ", 0x70));
  EXPECT_TRUE(CellIs(screen(), 7, 12, ' ', 0x07));
  EXPECT_EQ(con.WhereX(w), 7);
}

// --- keys

TEST_F(Toolkit, PollKeyRefreshesTheClockOnlyWhenNoKeyWaits) {
  backend.autoAdvance = 0;
  Tui::Window w = con.OpenWindow(0, 0, 80, 1, 0x07, false);
  tk.SetClock({70, 0, 0x1F, 1, w});
  backend.SetTime(9, 5, 7, 0);
  backend.PushKey(Keys::kF1);
  backend.PushKey('a');
  EXPECT_EQ(tk.PollKey(), 315);
  EXPECT_EQ(tk.PollKey(), 97);
  EXPECT_TRUE(CellsAre(screen(), 70, 0, "        ", 0x07));  // the clock untouched
  EXPECT_EQ(tk.PollKey(), 0);
  EXPECT_TRUE(CellsAre(screen(), 70, 0, "09:05:07", 0x1F));
}

// The time of day ms milliseconds after the start of the day (wrapping at 24 h).
Tui::TimeOfDay At(long ms) {
  ms %= 24L * 60 * 60 * 1000;
  return {static_cast<int>(ms / 3600000), static_cast<int>(ms / 60000 % 60),
          static_cast<int>(ms / 1000 % 60), static_cast<int>(ms / 10 % 100)};
}

// An idle key poll sleeps until the clock's text would change and no longer:
// wherever the true time lies within the hundredth the clock read, the text
// has changed when the wait ends and had not a hundredth before.
TEST_F(Toolkit, IdlePollSleepsUntilTheClockTextWouldChange) {
  backend.autoAdvance = 0;
  Tui::Window w = con.OpenWindow(0, 0, 80, 1, 0x07, false);
  struct Case {
    int h, m, s, hundredths;
  };
  const Case cases[] = {{9, 5, 7, 0},  {9, 5, 7, 1},    {9, 5, 7, 49},   {9, 5, 7, 50},
                        {9, 5, 7, 99}, {9, 59, 59, 75}, {23, 59, 59, 99}};
  for (int mode : {1, 2}) {
    tk.SetClock({70, 0, 0x1F, static_cast<std::uint16_t>(mode), w});
    for (const Case& c : cases) {
      SCOPED_TRACE(std::to_string(c.h) + ":" + std::to_string(c.m) + ":" + std::to_string(c.s) +
                   "." + std::to_string(c.hundredths) + " mode " + std::to_string(mode));
      backend.SetTime(c.h, c.m, c.s, c.hundredths);
      EXPECT_EQ(tk.PollKey(), 0);
      const int wait = backend.lastWaitMs;
      ASSERT_GT(wait, 0);
      auto text = [&](long ms) {
        return mode == 1 ? IOLib::ClockText24(At(ms)) : IOLib::ClockText12(At(ms));
      };
      const long read = ((c.h * 60L + c.m) * 60 + c.s) * 1000 + c.hundredths * 10;
      for (long within : {0, 9}) {
        const long now = read + within;
        EXPECT_NE(text(now + wait), text(now)) << "woke before the change, " << within << " ms in";
        EXPECT_EQ(text(now + wait - 12), text(now))
            << "slept past the change, " << within << " ms in";
      }
    }
  }
  // Without a clock only input ends the wait; with a key waiting there is none.
  tk.SetClock({70, 0, 0x1F, 0, w});
  EXPECT_EQ(tk.PollKey(), 0);
  EXPECT_EQ(backend.lastWaitMs, -1);
  const long waits = backend.waitCount;
  backend.PushKey('k');
  EXPECT_EQ(tk.PollKey(), 'k');
  EXPECT_EQ(backend.waitCount, waits);
}

TEST_F(Toolkit, ReadKeyWaitsWithTheClockRunning) {
  Tui::Window w = con.OpenWindow(0, 0, 80, 1, 0x07, false);
  tk.SetClock({0, 0, 0x1F, 1, w});
  backend.SetTime(9, 5, 7, 0);
  backend.PushKey('z', 300);  // three seconds later
  EXPECT_EQ(tk.ReadKey(), 'z');
  EXPECT_TRUE(CellsAre(screen(), 0, 0, "09", 0x1F));
  EXPECT_TRUE(CellsAre(screen(), 3, 0, "05", 0x1F));
  EXPECT_NE(RowText(screen(), 0).substr(6, 2), "07");  // seconds went on while it waited
}

// --- the line editor

struct EditCase {
  std::string name;
  std::string initial;  // the text handed over; the rest of the array is NUL
  std::size_t capacity;
  std::vector<int> keys;   // Enter follows
  std::string want;        // the array afterwards, NULs after it implied
  std::size_t pos;         // the cursor's place in the field at the end
  bool overwrite;          // the block cursor was showing at the end
  std::string shown = {};  // the field's cells, when not the text and blanks
  int bells = 0;           // a character the field cannot hold rings the bell
};

TEST_F(Toolkit, ReadLineEdits) {
  using namespace Keys;
  const EditCase cases[] = {
      {"enter at once", "abc", 20, {}, "abc", 3, false},
      {"insert in the middle", "abc", 20, {kLeft, kLeft, 'X'}, "aXbc", 2, false},
      {"insert at the start", "abc", 20, {kHome, 'X', 'Y'}, "XYabc", 2, false},
      {"overwrite in the middle", "abc", 20, {kIns, kLeft, kLeft, 'X'}, "aXc", 2, true},
      {"overwrite at the end appends", "abc", 20, {kIns, 'd'}, "abcd", 4, true},
      {"insert flips back", "abc", 20, {kIns, kIns, kHome, 'X'}, "Xabc", 1, false},
      {"backspace at the start", "abc", 20, {kHome, kBackspace, kLeft}, "abc", 0, false},
      {"backspace at the end", "abc", 20, {kBackspace}, "ab", 2, false},
      {"backspace in the middle", "abc", 20, {kLeft, kBackspace}, "ac", 1, false},
      {"backspace in the middle overwriting", "abc", 20, {kIns, kLeft, kBackspace}, "a c", 1, true},
      {"del at the end", "abc", 20, {kDel, kRight}, "abc", 3, false},
      {"del at the start", "abc", 20, {kHome, kDel}, "bc", 0, false},
      {"del in the middle overwriting", "abc", 20, {kIns, kHome, kRight, kDel}, "a c", 1, true},
      {"del on the last character overwriting", "abc", 20, {kIns, kLeft, kDel}, "ab", 2, true},
      {"end after home", "abc", 20, {kHome, kEnd, 'd'}, "abcd", 4, false},
      {"esc empties", "abcdef", 20, {kEsc}, "", 0, false},
      {"esc then typing", "abcdef", 20, {kLeft, kEsc, 'z'}, "z", 1, false},
      {"esc on an empty field", "", 20, {kEsc, kBackspace, kDel}, "", 0, false},
      // Every character that does not fit is heard.
      {"typing into a full array inserting", "abc", 3, {'d', kHome, 'e'}, "abc", 0, false, {}, 2},
      {"typing into a full array overwriting",
       "abc",
       3,
       {kIns, kHome, 'X', kEnd, 'Y'},
       "Xbc",
       3,
       true,
       {},
       1},
      {"filling the array", "", 4, {'w', 'x', 'y', 'z', 'q'}, "wxyz", 4, false, {}, 1},
      // The line keys of a terminal.
      {"ctrl a and ctrl e move to the start and the end",
       "abc",
       20,
       {1, 'X', 5, 'Y'},
       "XabcY",
       5,
       false},
      {"ctrl u erases to the start", "one two", 20, {kLeft, kLeft, 21}, "wo", 0, false},
      {"ctrl u at the start erases nothing", "abc", 20, {kHome, 21}, "abc", 0, false},
      {"ctrl k erases to the end", "one two", 20, {kHome, kRight, 11}, "o", 1, false},
      {"ctrl w erases the blanks before the cursor and the word before them",
       "one two  three",
       20,
       {kLeft, kLeft, kLeft, kLeft, kLeft, 23},
       "one three",
       4,
       false},
      {"ctrl w twice from the end", "one two three", 20, {23, 23}, "one ", 4, false},
      {"ctrl w at the start erases nothing", "abc", 20, {kHome, 23}, "abc", 0, false},
      {"ctrl u then typing in a full array", "abcd", 4, {21, 'z'}, "z", 1, false},
      {"a tab is stored as 9",
       "a",
       20,
       {kTab, 'b'},
       "a\tb",
       3,
       false,
       "a       b" + std::string(17, ' ')},
      {"other control characters are stored", "", 20, {10, 2}, "\n\x02", 2, false},
      {"a character code page 437 lacks rings the bell, nothing stored",
       "ab",
       20,
       {kLeft, kNotInCodePage, 'x', kNotInCodePage},
       "axb",
       2,
       false,
       {},
       2},
      {"extended keys are ignored",
       "abc",
       20,
       {kF1, kUp, kDown, kPgUp, kPgDn, kF12, kAltX, kCtrlPgUp},
       "abc",
       3,
       false},
  };
  for (const EditCase& c : cases) {
    std::string keys;
    for (int k : c.keys) keys += std::to_string(k) + " ";
    SCOPED_TRACE(c.name + ": \"" + c.initial + "\" in " + std::to_string(c.capacity) +
                 " cells, keys " + keys);
    Tui::MemoryBackend b;
    Tui::Console cn(b);
    IOLib::Toolkit t(cn);
    // The field starts at column 5 of a window at (10, 3): screen (15, 4).
    Tui::Window w = cn.OpenWindow(10, 3, 40, 3, 0x07, false);
    cn.GotoXY(w, 5, 1);
    std::vector<char> array(c.capacity, '\0');
    std::copy(c.initial.begin(), c.initial.end(), array.begin());
    for (int k : c.keys) b.PushKey(k);
    b.PushKey(kEnter);

    t.ReadLine(w, array.data(), array.size(), 0x1E);

    std::string want = c.want + std::string(c.capacity - c.want.size(), '\0');
    EXPECT_EQ(Printable(std::string(array.begin(), array.end())), Printable(want));
    std::string shown = c.shown;
    if (shown.empty()) shown = c.want + std::string(c.capacity - c.want.size(), ' ');
    EXPECT_TRUE(CellsAre(cn.Screen(), 15, 4, shown, 0x1E));
    EXPECT_TRUE(CellIs(cn.Screen(), 15 + static_cast<int>(shown.size()), 4, ' ', 0x07));
    // The window cursor stays at the field start + P; the hardware cursor was
    // shown there while the last key was awaited, and is hidden now.
    EXPECT_EQ(cn.WhereX(w), 5 + static_cast<int>(c.pos));
    EXPECT_EQ(cn.WhereY(w), 1);
    EXPECT_EQ(b.cursorCol, 15 + static_cast<int>(c.pos));
    EXPECT_EQ(b.cursorRow, 4);
    EXPECT_EQ(b.cursorShape, c.overwrite ? Tui::CursorShape::kBlock : Tui::CursorShape::kUnderline);
    EXPECT_EQ(cn.CursorRow(), Tui::kScreenRows);
    EXPECT_EQ(b.bells, c.bells);
    EXPECT_TRUE(b.ScriptDone());
  }
}

// A field whose typing stops short of its array (the entry form's) keeps a
// longer value it was given whole, and writes an end only when the text is
// shorter than the array; Tab and Shift Tab end it where asked.
TEST_F(Toolkit, ReadFieldKeepsAValueLongerThanItsLimit) {
  using namespace Keys;
  struct Case {
    std::string name;
    std::string initial;    // in an array of 15, typing stops at 14
    std::vector<int> keys;  // the last one ends the field
    std::string want;       // the array, NULs after it implied
    int bells;
    int end;
  };
  const std::string full = "abcdefghijklmno";  // 15 characters, no NUL
  const Case cases[] = {
      {"left as it was", full, {kEnter}, full, 0, kEnter},
      {"walked through and left", full, {kHome, kRight, kEnd, kEnter}, full, 0, kEnter},
      {"typing more is heard and dropped", full, {'x', 'y', kEnter}, full, 2, kEnter},
      {"overwriting inside keeps the length",
       full,
       {kIns, kHome, 'X', kEnter},
       "Xbcdefghijklmno",
       0,
       kEnter},
      {"one erased leaves an end", full, {kBackspace, kEnter}, "abcdefghijklmn", 0, kEnter},
      {"all erased from the start", full, {kHome, 11, kEnter}, "", 0, kEnter},
      {"below the limit again typing fits",
       full,
       {kBackspace, kBackspace, 'x', 'y', kEnter},
       "abcdefghijklmx",
       1,
       kEnter},
      {"tab ends it", "ab", {'c', kTab}, "abc", 0, kTab},
      {"shift tab ends it", "ab", {kShiftTab}, "ab", 0, kShiftTab},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Tui::MemoryBackend b;
    Tui::Console cn(b);
    IOLib::Toolkit t(cn);
    Tui::Window w = cn.OpenWindow(0, 0, 40, 3, 0x07, false);
    cn.GotoXY(w, 2, 1);
    std::vector<char> array(15, '\0');
    std::copy(c.initial.begin(), c.initial.end(), array.begin());
    for (int k : c.keys) b.PushKey(k);

    EXPECT_EQ(t.ReadField(w, array.data(), array.size(), 14, 0x1E, true), c.end);

    const std::string want = c.want + std::string(15 - c.want.size(), '\0');
    EXPECT_EQ(Printable(std::string(array.begin(), array.end())), Printable(want));
    EXPECT_EQ(b.bells, c.bells);
    EXPECT_TRUE(b.ScriptDone());
    // The field shows the text and blanks over all it ever showed, so an
    // erased 15th character does not stay on screen.
    const std::size_t width = std::max<std::size_t>(14, c.initial.size());
    const std::string shown = c.want + std::string(width - c.want.size(), ' ');
    EXPECT_TRUE(CellsAre(cn.Screen(), 2, 1, shown, 0x1E));
  }
  // The whole value is shown, not its first 14 characters.
  Tui::MemoryBackend b;
  Tui::Console cn(b);
  IOLib::Toolkit t(cn);
  Tui::Window w = cn.OpenWindow(0, 0, 40, 3, 0x07, false);
  cn.GotoXY(w, 2, 1);
  std::vector<char> array(full.begin(), full.end());
  b.PushKey(kEnter);
  t.ReadField(w, array.data(), array.size(), 14, 0x1E, false);
  EXPECT_TRUE(CellsAre(cn.Screen(), 2, 1, full, 0x1E));
}

// --- the clock

struct ClockCase {
  int h, m, s, hundredths;
  std::string text24, text12;
  bool bell;
};

TEST_F(Toolkit, ClockTextsAndBell) {
  const ClockCase cases[] = {
      {0, 0, 0, 10, "00:00:00", "12:00 am", true},
      {12, 0, 0, 0, "12:00:00", "12:00 pm", true},
      {13, 5, 59, 60, "13 05:59", " 1 05 pm", false},
      {23, 59, 59, 99, "23 59:59", "11 59 pm", false},
      {10, 0, 0, 30, "10:00:00", "10:00 am", false},  // tenth 3: no bell
      {10, 0, 0, 19, "10:00:00", "10:00 am", true},
      {9, 5, 7, 49, "09:05:07", " 9:05 am", false},
      {11, 59, 0, 50, "11 59:00", "11 59 am", false},
  };
  for (const ClockCase& c : cases) {
    for (int mode : {1, 2}) {
      char when[32];
      std::snprintf(when, sizeof when, "%02d:%02d:%02d.%02d mode %d", c.h, c.m, c.s, c.hundredths,
                    mode);
      SCOPED_TRACE(when);
      Tui::MemoryBackend b;
      b.autoAdvance = 0;
      b.SetTime(c.h, c.m, c.s, c.hundredths);
      Tui::Console cn(b);
      IOLib::Toolkit t(cn);
      Tui::Window w = cn.OpenWindow(5, 2, 30, 3, 0x17, false);
      cn.GotoXY(w, 1, 2);
      t.SetClock({3, 1, 0x1F, static_cast<std::uint16_t>(mode), w});
      t.UpdateClock();
      EXPECT_TRUE(CellsAre(cn.Screen(), 8, 3, mode == 1 ? c.text24 : c.text12, 0x1F));
      EXPECT_TRUE(CellIs(cn.Screen(), 16, 3, ' ', 0x17));
      EXPECT_EQ(cn.WhereX(w), 1);
      EXPECT_EQ(cn.WhereY(w), 2);
      EXPECT_EQ(b.bells, c.bell ? 1 : 0);
      Tui::TimeOfDay tod{c.h, c.m, c.s, c.hundredths};
      EXPECT_EQ(mode == 1 ? IOLib::ClockText24(tod) : IOLib::ClockText12(tod),
                mode == 1 ? c.text24 : c.text12);
    }
  }
}

TEST_F(Toolkit, BellOncePerHour) {
  Tui::Window w = con.OpenWindow(0, 0, 80, 1, 0x07, false);
  tk.SetClock({71, 0, 0x1F, 2, w});
  backend.autoAdvance = 1;
  backend.SetTime(9, 59, 59, 95);
  for (int i = 0; i < 40; ++i) tk.UpdateClock();  // through 10:00:00.00 .. .34
  EXPECT_EQ(backend.bells, 1);
  backend.SetTime(11, 0, 0, 5);
  tk.UpdateClock();
  tk.UpdateClock();
  EXPECT_EQ(backend.bells, 2);
  // The same hour a day later rings again once the two tenths have passed.
  backend.SetTime(11, 0, 1, 0);
  tk.UpdateClock();
  backend.SetTime(11, 0, 0, 0);
  tk.UpdateClock();
  EXPECT_EQ(backend.bells, 3);
}

TEST_F(Toolkit, ClockOffDrawsNothing) {
  backend.autoAdvance = 0;
  backend.SetTime(10, 0, 0, 0);
  Tui::Window w = con.OpenWindow(0, 0, 80, 2, 0x17, false);
  con.GotoXY(w, 4, 1);
  for (int mode : {0, 3, 7}) {
    SCOPED_TRACE("mode " + std::to_string(mode));
    tk.SetClock({0, 0, 0x1F, static_cast<std::uint16_t>(mode), w});
    tk.UpdateClock();
    EXPECT_EQ(tk.PollKey(), 0);
    EXPECT_TRUE(CellsAre(screen(), 0, 0, std::string(80, ' '), 0x17));
    EXPECT_EQ(backend.bells, 0);
    EXPECT_EQ(con.WhereX(w), 4);
    EXPECT_EQ(con.WhereY(w), 1);
  }
}

}  // namespace
