// The message box on the in-memory console: its geometry in cells and
// attributes, and what closes it.
#include "entries/message_box.h"

#include <gtest/gtest.h>

#include <string>

#include "browser/screen.h"
#include "core/screen_state.h"
#include "tests/support/attribute_legend.h"
#include "tests/support/screen_check.h"
#include "tui/iolib.h"
#include "tui/keys.h"
#include "tui/memory_backend.h"

namespace {

// The browser's screen as a message box comes up over it, drawn with the
// memory console and the screen's own state alone: no drive, no database.
struct BoxScreen {
  explicit BoxScreen(bool mouse = false) {
    backend.mousePresent = mouse;
    // A test that forgot a key fails quickly instead of polling for long.
    backend.idlePollLimit = 3000;
    pointer.present = con.MouseReset();
    Browser::SetUpScreen(display);
    Browser::OpenDialog(display, 60, 16, "");
    Browser::DrawKeyBar(display);
  }

  Tui::MemoryBackend backend;
  Tui::Console con{backend};
  IOLib::Toolkit tk{con};
  Lor19::ScreenState screen;
  Lor19::PointerState pointer;
  Lor19::Display display{con, tk, screen, pointer};

  std::string Text(int row, int from, int to) const {
    return LorTest::RowBytes(con.Screen(), row, from, to);
  }
  bool AllAttr(int row, int from, int to, std::uint8_t attr) const {
    return LorTest::AllAttr(con.Screen(), row, from, to, attr);
  }
  std::uint8_t Attr(int col, int row) const { return con.CellAt(col, row).attr; }
  std::string MessageShown() const { return LorTest::MessageIn(con.Screen(), screen.attr.panel); }
};

// Shows the box and leaves it up: the script runs out while it waits.
void ShowAndLeaveUp(BoxScreen& f, std::string_view text) {
  f.backend.idlePollLimit = 2000;
  EXPECT_THROW(Entries::MessageBox(f.display, text), Tui::ScriptExhausted);
}

TEST(MessageBox, Geometry) {
  // The box's width and first column, the columns where the prompt and the
  // message start: the box grows from 31 columns with the message and stays
  // centred, the prompt centred in it.
  struct Case {
    std::string text;
    int width, left, prompt, at;
  };
  const Case cases[] = {
      {"Entry Added", 31, 24, 27, 35},
      {"No Search String Given", 31, 24, 27, 29},
      {std::string(27, 'x'), 31, 24, 27, 27},
      {std::string(28, 'x'), 32, 24, 27, 27},
      {"Failed : Name Already Used 1234567", 38, 21, 27, 24},
      {"Failed : Name Already Used 12345678", 39, 20, 27, 23},
      {std::string(76, 'y'), 80, 0, 27, 3},
  };
  for (const Case& c : cases) {
    BoxScreen f;
    ShowAndLeaveUp(f, c.text);
    const int right = c.left + c.width - 1;
    const int prompt = c.prompt, at = c.at;
    const std::string& t = c.text;
    const int len = static_cast<int>(t.size());
    SCOPED_TRACE("message of " + std::to_string(len) + " characters");

    EXPECT_TRUE(f.AllAttr(1, 0, 79, f.screen.attr.dimmedKeyBar));
    // Row 0 of the box: the prompt in the key bar colours, "Any Key" hot.
    EXPECT_TRUE(f.AllAttr(10, c.left, c.left + 8, f.screen.attr.keyBar));
    EXPECT_EQ(f.Text(10, prompt, prompt + 24), "Press Any Key To Continue");
    EXPECT_TRUE(f.AllAttr(10, prompt + 6, prompt + 12, f.screen.attr.keyBarHot));
    EXPECT_TRUE(f.AllAttr(10, prompt + 13, right, f.screen.attr.keyBar));
    if (c.left > 0) {
      EXPECT_NE(f.Attr(c.left - 1, 10), f.screen.attr.keyBar);
    }
    // The message on row 2, the rest of the box blank in the panel colour.
    EXPECT_EQ(f.Text(12, at, at + len - 1), t);
    EXPECT_EQ(f.Text(12, c.left, at - 1), std::string(at - c.left, ' '));
    for (int r = 11; r <= 13; ++r)
      EXPECT_TRUE(f.AllAttr(r, c.left, right, f.screen.attr.panel)) << r;
    EXPECT_EQ(f.Text(11, c.left, right), std::string(c.width, ' '));
    // The shadow: two columns right and one row down, attribute 0.
    if (right + 2 < 80) {
      for (int r = 11; r <= 13; ++r)
        EXPECT_TRUE(f.AllAttr(r, right + 1, right + 2, LorTest::kShadow)) << r;
    }
    EXPECT_TRUE(f.AllAttr(14, c.left + 2, std::min(right + 2, 79), LorTest::kShadow));
  }
}

TEST(MessageBox, LongerMessagesAreCutAtSeventySixCharacters) {
  BoxScreen f;
  ShowAndLeaveUp(f, std::string(76, 'a') + "bcdef");
  EXPECT_EQ(f.Text(12, 0, 79), "   " + std::string(76, 'a') + " ");
}

TEST(MessageBox, AnyKeyClosesItAndIsConsumed) {
  for (int key : {Keys::kEsc, Keys::kEnter, Keys::kF1, int{'y'}}) {
    BoxScreen f;
    const Tui::Frame before = f.con.Screen();
    f.backend.PushKeys({key, 'Q'});
    Entries::MessageBox(f.display, "Item NOT Added");
    EXPECT_FALSE(f.backend.ScriptDone()) << key;  // Q still waits
    EXPECT_EQ(f.tk.PollKey(), 'Q') << key;
    // Everything below comes back, and the key bar in its own colours (the
    // blanks right of it keep the dimmed colour, which shows the same).
    for (int r = 1; r < Tui::kScreenRows; ++r) {
      for (int c = 0; c < (r == 1 ? 34 : Tui::kScreenCols); ++c) {
        EXPECT_TRUE(before.cells[r][c] == f.con.CellAt(c, r)) << key << " at " << c << "," << r;
      }
    }
  }
}

TEST(MessageBox, LeftClickClosesItRightClickDoesNot) {
  {
    BoxScreen f(true);
    f.backend.PushClick(5, 20, 2);
    ShowAndLeaveUp(f, "Entry Added");
    EXPECT_EQ(f.MessageShown(), "Entry Added");
  }
  {
    BoxScreen f(true);
    f.backend.PushMouse(1, 5, 20);
    f.backend.PushMouse(1, 6, 20);  // still held: the box waits for the release
    f.backend.PushMouse(0, 6, 20);
    f.backend.PushKey('Q');
    Entries::MessageBox(f.display, "Entry Added");
    EXPECT_EQ(f.MessageShown(), "");
    EXPECT_EQ(f.tk.PollKey(), 'Q');
    EXPECT_TRUE(f.backend.ScriptDone());
  }
  {
    // Without a mouse a click is not read at all.
    BoxScreen f(false);
    f.backend.PushClick(5, 20);
    ShowAndLeaveUp(f, "Entry Added");
    EXPECT_EQ(f.MessageShown(), "Entry Added");
  }
}

// "Entry Added" over the browser's dialog: the prompt row, the message on the
// box's third row, the shadow, the key bar dimmed.
const LorTest::Picture kEntryAddedBox{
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
        "       │ │                 Press Any Key To Continue                  │ │       ",
        "       │ │                                                            │ │       ",
        "       │ │                         Entry Added                        │ │       ",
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
        "gggggggbldllllllllllllllkkkkkkkkkKKKKKKKkkkkkkkkkkkkkkklllllllllllllllbld..ggggg",
        "gggggggbldllllllllllllllppppppppppppppppppppppppppppppp..lllllllllllllbld..ggggg",
        "gggggggbldllllllllllllllppppppppppppppppppppppppppppppp..lllllllllllllbld..ggggg",
        "gggggggbldllllllllllllllppppppppppppppppppppppppppppppp..lllllllllllllbld..ggggg",
        "gggggggbldllllllllllllllll...............................lllllllllllllbld..ggggg",
        "gggggggbldllllllllllllllllllllllllllllllllllllllllllllllllllllllllllllbld..ggggg",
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

TEST(MessageBox, OverTheBrowser) {
  BoxScreen f;
  ShowAndLeaveUp(f, "Entry Added");
  EXPECT_TRUE(
      LorTest::ScreenIs(f.con.Screen(), kEntryAddedBox, LorTest::AttributeLegend(f.screen.attr)));
}

}  // namespace
