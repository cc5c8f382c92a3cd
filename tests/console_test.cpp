// The console core over the in-memory backend: windows, scrolling, attributes,
// the mouse pointer in the presented frame, and the test script itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/screen_check.h"
#include "tui/console.h"
#include "tui/keys.h"
#include "tui/memory_backend.h"

namespace {

using Tui::Cell;
using Tui::Console;
using Tui::MemoryBackend;
using Tui::Window;

// Each byte goes through uint8_t, so characters above 127 keep their byte value even where char is
// signed. One cell comes out per byte, and an empty string gives an empty run.
std::vector<Cell> Text(const std::string& s, std::uint8_t attr) {
  std::vector<Cell> out;
  for (char ch : s) out.push_back(Cell{static_cast<std::uint8_t>(ch), attr});
  return out;
}

// The characters of screen row `row` from col for n cells.
std::string Chars(const Console& con, int col, int row, int n) {
  // RowBytes takes an inclusive last column, hence the -1: col 10 with n 5 reads columns 10 to 14.
  return LorTest::RowBytes(con.Screen(), row, col, col + n - 1);
}

// Attributes of a run of cells as hex pairs, as DumpAttrs writes them.
std::string Attrs(const Console& con, int col, int row, int n) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (int c = col; c < col + n; ++c) {
    // High nibble first, so 0x1E comes out as "1E" and every cell adds exactly two characters.
    out += kHex[con.CellAt(c, row).attr >> 4];
    out += kHex[con.CellAt(c, row).attr & 15];
  }
  return out;
}

std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// googletest builds a new fixture for each test, so no windows, script or clock settings carry
// over from one test to the next.
class ConsoleTest : public ::testing::Test {
 protected:
  // Must stay declared before con: members are built in order and destroyed in reverse, so the
  // console's backend exists for the console's whole life.
  MemoryBackend backend;
  Console con{backend};

  // A full-screen background of 'x' in 0x1E, so that anything a window leaves
  // behind is visible against it.
  Window Background() {
    Window bg = con.OpenWindow(0, 0, 80, 25, 0x1E, false);
    for (int r = 0; r < 25; ++r) {
      // Each row needs its own GotoXY, because writing 80 cells leaves the cursor past the right
      // edge and WriteCells clips there instead of wrapping.
      con.GotoXY(bg, 0, r);
      con.WriteCells(bg, Text(std::string(80, 'x'), 0x1E));
    }
    // Callers may drop the handle. The window stays open all the same and still counts in
    // OpenWindowCount.
    return bg;
  }
};

TEST_F(ConsoleTest, WindowWithoutSaveLeavesGreyBlanksWhenClosed) {
  Background();
  Window w = con.OpenWindow(10, 5, 20, 3, 0x4F, false);
  con.WriteCells(w, Text("hello", 0x4F));
  EXPECT_EQ(Chars(con, 10, 5, 5), "hello");
  con.CloseWindow(w);
  EXPECT_EQ(w, 0) << "the handle is emptied";
  // The window was opened at row 5 with height 3, so it covered rows 5 to 7. All of them must be
  // blank in 0x07, not in the window's own 0x4F.
  for (int r = 5; r < 8; ++r) {
    EXPECT_EQ(Chars(con, 10, r, 20), std::string(20, ' ')) << "row " << r;
    EXPECT_EQ(Attrs(con, 10, r, 20), Repeat("07", 20)) << "row " << r;
  }
  // Outside the window the background is untouched.
  EXPECT_EQ(Chars(con, 9, 5, 1), "x");
  // Column 30 is the first one right of the window (10 + 20), and row 7 is its last row.
  EXPECT_EQ(Chars(con, 30, 7, 1), "x");
  EXPECT_EQ(Attrs(con, 9, 5, 1), "1E");
}

TEST_F(ConsoleTest, NestedSavedWindowsGiveBackWhatTheyCovered) {
  Background();
  Window a = con.OpenWindow(5, 2, 30, 10, 0x70, true);
  EXPECT_EQ(Attrs(con, 5, 2, 1), "70");
  EXPECT_EQ(Chars(con, 5, 2, 1), " ");
  con.WriteCells(a, Text("outer", 0x70));
  // b spans columns 8 to 17 and rows 1 to 4. Its top row lies on the background, while rows 2 to 4
  // lie on a and hide the last two letters of "outer".
  Window b = con.OpenWindow(8, 1, 10, 4, 0x2F, true);  // overlaps a and the background
  con.WriteCells(b, Text("inner", 0x2F));
  EXPECT_EQ(Chars(con, 8, 1, 5), "inner");
  EXPECT_EQ(con.OpenWindowCount(), 3);

  // Windows are closed in reverse order of opening: b saved cells that a had drawn, so b has to
  // put them back before a restores the background.
  con.CloseWindow(b);
  EXPECT_EQ(Chars(con, 5, 2, 5), "outer") << "a's text under b is back";
  EXPECT_EQ(Attrs(con, 5, 2, 5), "7070707070");
  EXPECT_EQ(Chars(con, 8, 1, 10), std::string(10, 'x')) << "the background above a is back";
  EXPECT_EQ(Attrs(con, 8, 1, 1), "1E");
  con.CloseWindow(a);
  for (int r = 2; r < 12; ++r) {
    ASSERT_EQ(Chars(con, 5, r, 30), std::string(30, 'x')) << "row " << r;
  }
  EXPECT_EQ(con.OpenWindowCount(), 1);

  // A closed slot is reused; the new window starts with nothing saved from the old one.
  Window c = con.OpenWindow(0, 24, 3, 1, 0x07, true);
  con.CloseWindow(c);
  EXPECT_EQ(Chars(con, 0, 24, 3), "xxx");
}

TEST_F(ConsoleTest, WriteCellsClipsAtTheRightEdge) {
  Background();
  Window w = con.OpenWindow(10, 3, 5, 2, 0x07, false);
  con.GotoXY(w, 4, 0);  // the last column
  con.WriteCells(w, Text("ABC", 0x0F));
  // Columns 13 to 15 are the window's fourth column (blank), its last column (now 'A') and the
  // first background cell. An 'x' in third place shows that "BC" did not spill out.
  EXPECT_EQ(Chars(con, 13, 3, 3), " Ax") << "one cell written, the rest dropped";
  // The cursor comes to rest at 5, the window's width, one past its last column, and not at 4 + 3
  // = 7.
  EXPECT_EQ(con.WhereX(w), 5);
  con.WriteCells(w, Text("DEF", 0x0F));
  EXPECT_EQ(Chars(con, 13, 3, 3), " Ax") << "the cursor is past the edge: nothing written";
  EXPECT_EQ(con.WhereX(w), 5);
  EXPECT_EQ(con.WhereY(w), 0);

  // A run that fits moves the cursor by its length.
  con.GotoXY(w, 1, 1);
  con.WriteCells(w, Text("ab", 0x0F));
  EXPECT_EQ(con.WhereX(w), 3);
  EXPECT_EQ(Chars(con, 10, 4, 5), " ab  ");
}

TEST_F(ConsoleTest, ScrollingBlanksInTheWindowAttribute) {
  Background();
  Window one = con.OpenWindow(2, 20, 6, 1, 0x31, false);
  con.WriteCells(one, Text("abcdef", 0x4E));
  // With one row there is nothing to move up, so the scroll only fills. The text was written in
  // 0x4E to tell it apart from the window's 0x31.
  con.ScrollUp(one);
  EXPECT_EQ(Chars(con, 2, 20, 6), "      ") << "a one-row window is blanked";
  EXPECT_EQ(Attrs(con, 2, 20, 6), "313131313131");
  con.WriteCells(one, Text("abc", 0x4E));
  con.ScrollDown(one);
  EXPECT_EQ(Chars(con, 2, 20, 3), "   ");
  EXPECT_EQ(Chars(con, 1, 20, 1), "x");
  EXPECT_EQ(Chars(con, 8, 20, 1), "x");

  Window w = con.OpenWindow(10, 5, 4, 3, 0x17, false);
  for (int r = 0; r < 3; ++r) {
    con.GotoXY(w, 0, r);
    // The rows read "1111", "2222" and "3333". Their 0x1F differs from the window's 0x17, so moved
    // cells and freshly blanked ones can be told apart by attribute.
    con.WriteCells(w, Text(std::string(4, static_cast<char>('1' + r)), 0x1F));
  }
  con.ScrollUp(w);
  EXPECT_EQ(Chars(con, 10, 5, 4), "2222");
  EXPECT_EQ(Chars(con, 10, 6, 4), "3333");
  EXPECT_EQ(Chars(con, 10, 7, 4), "    ");
  EXPECT_EQ(Attrs(con, 10, 6, 1), "1F") << "moved cells keep their attribute";
  EXPECT_EQ(Attrs(con, 10, 7, 1), "17");
  // Row "1111" was lost in the scroll up, so scrolling down brings in a blank row at the top and
  // does not restore it.
  con.ScrollDown(w);
  EXPECT_EQ(Chars(con, 10, 5, 4), "    ");
  EXPECT_EQ(Chars(con, 10, 6, 4), "2222");
  EXPECT_EQ(Chars(con, 10, 7, 4), "3333");
  EXPECT_EQ(Chars(con, 10, 4, 4), "xxxx") << "the row above the window is untouched";
  EXPECT_EQ(Chars(con, 10, 8, 4), "xxxx") << "the row below the window is untouched";
}

TEST_F(ConsoleTest, SetAttrKeepsCharactersAndClearWindowKeepsTheCursor) {
  Window w = con.OpenWindow(20, 10, 10, 2, 0x70, false);
  con.WriteCells(w, Text("Highlight", 0x70));
  // The arguments are row, first column and last column, both ends included: 2 to 4 recolours
  // three cells.
  con.SetAttr(w, 0, 2, 4, 0x1F);
  EXPECT_EQ(Chars(con, 20, 10, 9), "Highlight");
  EXPECT_EQ(Attrs(con, 20, 10, 6), "70701F1F1F70");
  con.GotoXY(w, 3, 1);
  con.ClearWindow(w, 0x2A);
  EXPECT_EQ(Chars(con, 20, 10, 9), std::string(9, ' '));
  // Column 29, row 11 is the window's bottom right corner (20 + 10 - 1, 10 + 2 - 1), so the clear
  // reached the far end.
  EXPECT_EQ(Attrs(con, 29, 11, 1), "2A");
  EXPECT_EQ(con.WhereX(w), 3);
  EXPECT_EQ(con.WhereY(w), 1);
}

TEST_F(ConsoleTest, MakeAttrAndBrightBackgrounds) {
  struct Row {
    int fg, bg, blink, want;
  };
  // Blink is bit 7, the background starts at bit 4 and the foreground is the low nibble.
  // Background 9 also sets bit 7: 9 * 16 + 15 = 0x9F.
  for (Row r : {Row{15, 1, 0, 0x1F}, Row{14, 1, 0, 0x1E}, Row{0, 7, 0, 0x70}, Row{7, 0, 1, 0x87},
                Row{15, 9, 0, 0x9F}}) {
    EXPECT_EQ(Console::MakeAttr(r.fg, r.bg, r.blink), r.want)
        << "fg " << r.fg << " bg " << r.bg << " blink " << r.blink;
  }
  con.OpenWindow(0, 0, 1, 1, 0x9F, false);
  // KeyWaiting is called for its side effect of presenting the frame; its answer does not matter
  // here. An attribute with bit 7 set does not switch the mode by itself.
  con.KeyWaiting();
  EXPECT_FALSE(backend.brightBackgrounds);
  con.SetBrightBackgrounds();
  con.KeyWaiting();
  EXPECT_TRUE(backend.brightBackgrounds) << "a new frame goes out with bright backgrounds";

  MemoryBackend mono;
  // Set before the console is built, so the console finds a monochrome adapter whenever it asks.
  mono.colour = false;
  Console monoCon(mono);
  EXPECT_FALSE(monoCon.IsColour());
  monoCon.SetBrightBackgrounds();
  EXPECT_FALSE(monoCon.BrightBackgrounds()) << "a monochrome adapter keeps blinking";
}

TEST_F(ConsoleTest, FullScreenFromFirstWindowToClearScreen) {
  EXPECT_FALSE(backend.fullScreen);
  Window w = con.OpenWindow(0, 0, 80, 25, 0x1F, true);
  EXPECT_TRUE(backend.fullScreen);
  con.KeyWaiting();
  EXPECT_EQ(backend.presented.cells[0][0].attr, 0x1F);
  con.CloseWindow(w);
  // No KeyWaiting follows, so ClearScreen has to present the blank frame itself before it leaves
  // full-screen mode.
  con.ClearScreen();
  EXPECT_FALSE(backend.fullScreen);
  EXPECT_EQ(backend.fullScreenEnds, 1);
  EXPECT_EQ(backend.presented.cells[0][0].attr, 0x07) << "the blank screen was shown first";
  EXPECT_EQ(con.CursorCol(), 0);
  EXPECT_EQ(con.CursorRow(), 0);
  con.OpenWindow(0, 0, 1, 1, 0x07, false);
  EXPECT_EQ(backend.fullScreenBegins, 2);

  MemoryBackend none;
  none.terminalAvailable = false;
  Console noCon(none);
  int told = 0;
  // Must be installed before the first OpenWindow, which is where the missing terminal is
  // reported.
  noCon.onNoTerminal = [&] { ++told; };
  noCon.OpenWindow(0, 0, 5, 5, 0x07, false);
  EXPECT_EQ(told, 1);
}

TEST_F(ConsoleTest, CursorShowAndHide) {
  Window w = con.OpenWindow(10, 10, 20, 2, 0x07, false);
  con.GotoXY(w, 4, 1);
  con.ShowCursor(w, Tui::CursorShape::kBlock);
  con.KeyWaiting();
  // The backend gets screen coordinates: window origin (10, 10) plus cursor (4, 1) gives column
  // 14, row 11.
  EXPECT_EQ(backend.cursorCol, 14);
  EXPECT_EQ(backend.cursorRow, 11);
  EXPECT_EQ(backend.cursorShape, Tui::CursorShape::kBlock);
  con.HideCursor();
  con.KeyWaiting();
  // Rows run from 0 to 24, so row 25 puts the cursor below the screen.
  EXPECT_EQ(backend.cursorRow, 25);
}

TEST_F(ConsoleTest, PointerIsDrawnInvertedWhileShown) {
  Window w = con.OpenWindow(0, 0, 80, 25, 0x1E, false);
  con.GotoXY(w, 12, 7);
  con.WriteCells(w, Text("P", 0x1E));
  backend.PushMouse(0, 12, 7);
  ASSERT_TRUE(con.MouseReset());
  // The queued position takes effect only when the script is polled, so this call moves the
  // pointer to (12, 7).
  con.MouseStatus();
  con.KeyWaiting();
  EXPECT_EQ(backend.presented.cells[7][12].attr, 0x1E) << "hidden after reset";

  con.MouseShow();
  con.KeyWaiting();
  // The seven colour bits flip and bit 7 stays: 0x1E xor 0x7F = 0x61.
  EXPECT_EQ(backend.presented.cells[7][12].attr, 0x61) << "colours inverted under the pointer";
  EXPECT_EQ(backend.presented.cells[7][12].ch, 'P') << "the character stays";
  EXPECT_EQ(con.CellAt(12, 7).attr, 0x1E) << "the screen itself is unchanged";
  EXPECT_EQ(backend.presented.cells[7][13].attr, 0x1E);

  // Nested hides need as many shows.
  con.MouseHide();
  con.MouseHide();
  con.MouseShow();
  con.KeyWaiting();
  EXPECT_EQ(backend.presented.cells[7][12].attr, 0x1E) << "still hidden once";
  con.MouseShow();
  con.KeyWaiting();
  EXPECT_EQ(backend.presented.cells[7][12].attr, 0x61);
  con.MouseShow();  // shows beyond visible do not pile up
  con.MouseHide();
  con.KeyWaiting();
  EXPECT_EQ(backend.presented.cells[7][12].attr, 0x1E);
  con.MouseShow();

  // The pointer follows the mouse.
  backend.PushMouse(0, 40, 20);
  con.MouseStatus();
  con.KeyWaiting();
  EXPECT_EQ(backend.presented.cells[7][12].attr, 0x1E);
  EXPECT_EQ(backend.presented.cells[20][40].attr, 0x61);

  MemoryBackend noMouse;
  noMouse.mousePresent = false;
  Console plain(noMouse);
  plain.OpenWindow(0, 0, 80, 25, 0x1E, false);
  EXPECT_FALSE(plain.MouseReset());
  plain.MouseShow();
  plain.KeyWaiting();
  EXPECT_EQ(noMouse.presented.cells[0][0].attr, 0x1E) << "no mouse, no pointer";
}

TEST_F(ConsoleTest, ScriptGivesKeysInOrderAfterTheirPauses) {
  // Noon keeps the test clear of a minute change, since the elapsed time below is worked out from
  // seconds and hundredths alone.
  backend.SetTime(12, 0, 0, 0);
  backend.PushKeys({'a', Keys::kF1});
  backend.PushKey(Keys::kEnter, 50);
  EXPECT_TRUE(con.KeyWaiting());
  EXPECT_EQ(con.ReadKeyCode(), 'a');
  EXPECT_EQ(con.ReadKeyCode(), Keys::kF1);
  EXPECT_FALSE(con.KeyWaiting()) << "Enter is not due yet";
  Tui::TimeOfDay before = con.Now();
  EXPECT_EQ(con.ReadKeyCode(), Keys::kEnter) << "reading waits for the pause";
  Tui::TimeOfDay after = con.Now();
  // A negative difference in hundredths evens out: from 0.52 to 1.02 seconds is 100 + 2 - 52 = 50.
  int waited = (after.seconds - before.seconds) * 100 + after.hundredths - before.hundredths;
  // The margin of five allows for part of the 50 having run before the first clock reading.
  EXPECT_GE(waited, 45);
  EXPECT_TRUE(backend.ScriptDone());
  EXPECT_THROW(con.ReadKeyCode(), Tui::ScriptExhausted);
}

TEST_F(ConsoleTest, ScriptGivesOneMouseEventPerPoll) {
  backend.PushClick(12, 7);
  backend.PushPause(20);
  backend.PushMouse(2, 3, 4);
  Tui::MouseState m = con.MouseStatus();
  EXPECT_EQ(m.buttons, 1);
  // Events are pushed in cells but reported in units of eight per cell: 12 * 8 = 96 and 7 * 8 =
  // 56.
  EXPECT_EQ(m.x, 96);
  EXPECT_EQ(m.y, 56);
  m = con.MouseStatus();
  EXPECT_EQ(m.buttons, 0) << "the release comes on the next poll";
  EXPECT_EQ(m.x, 96);
  m = con.MouseStatus();
  EXPECT_EQ(m.buttons, 0) << "the right press is 20 hundredths later";
  // Each poll moves the script's clock on. The bound of 30 makes a press that never arrives fail
  // the check below instead of hanging.
  for (int i = 0; i < 30 && m.buttons == 0; ++i) m = con.MouseStatus();
  EXPECT_EQ(m.buttons, 2);
  EXPECT_EQ(m.x, 24);
  EXPECT_EQ(m.y, 32);

  // A key behind a mouse event waits until the mouse event is taken; reading a
  // key takes mouse events on the way.
  backend.PushMouse(1, 0, 0);
  backend.PushKey('k');
  EXPECT_FALSE(con.KeyWaiting());
  EXPECT_EQ(con.ReadKeyCode(), 'k');
  // ReadKeyCode took the press on its way to 'k', yet the button state is kept for the next
  // MouseStatus.
  EXPECT_EQ(con.MouseStatus().buttons, 1);
}

TEST_F(ConsoleTest, ClockRunsWithPollsAndWraps) {
  backend.SetTime(23, 59, 59, 98);
  backend.autoAdvance = 1;
  // The clock advances before it is read: .98 is returned as .99, and the next call carries
  // through seconds, minutes and hours to midnight.
  Tui::TimeOfDay t = con.Now();
  EXPECT_EQ(t.hours, 23);
  EXPECT_EQ(t.hundredths, 99);
  t = con.Now();
  EXPECT_EQ(t.hours, 0);
  EXPECT_EQ(t.minutes, 0);
  EXPECT_EQ(t.hundredths, 0);
}

TEST_F(ConsoleTest, IdlePollingWithNoScriptFails) {
  backend.idlePollLimit = 100;
  EXPECT_THROW(
      {
        for (;;) con.KeyWaiting();
      },
      Tui::ScriptExhausted);
}

TEST(Cp437, TableAndDumps) {
  struct Row {
    std::uint8_t ch;
    char32_t glyph;
  };
  for (Row r : {Row{0x01, 0x263A}, Row{0x10, 0x25BA}, Row{0x18, 0x2191}, Row{0x1B, 0x2190},
                Row{0x41, 'A'}, Row{0x7F, 0x2302}, Row{0xB0, 0x2591}, Row{0xB2, 0x2593},
                Row{0xC4, 0x2500}, Row{0xC9, 0x2554}, Row{0xDB, 0x2588}, Row{0xFE, 0x25A0}}) {
    // Both sides are compared as plain integers, and the byte is printed as an int so that a
    // failure shows a number and not a raw character.
    EXPECT_EQ(static_cast<std::uint32_t>(Tui::kCp437ToUnicode[r.ch]),
              static_cast<std::uint32_t>(r.glyph))
        << "byte " << int{r.ch};
  }
  Tui::Frame f;
  f.cells[0][0] = Cell{0xC9, 0x1F};
  f.cells[0][1] = Cell{'A', 0x9F};
  std::string text = Tui::DumpText(f);
  // U+2554 takes three UTF-8 bytes, so four bytes cover two cells. The literal is split because
  // 'A' is a hex digit and would otherwise be read as part of the \x94 escape.
  EXPECT_EQ(text.substr(0, 4),
            "\xE2\x95\x94"
            "A");
  std::string attrs = Tui::DumpAttrs(f);
  // The third cell was never set, so its 07 is the attribute a new Frame starts with.
  EXPECT_EQ(attrs.substr(0, 6), "1F9F07");
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 25);
}

}  // namespace
