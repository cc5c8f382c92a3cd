// IOLib: the text toolkit over the console. Line writers (markup with hot
// letters, key names, brackets, colour codes and tabs; plain text), key input
// that keeps the clock running, the line editor, and the on-screen clock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "db/pasfun.h"
#include "tui/console.h"

namespace IOLib {

// The most cells one write puts on a row: the widest screen's.
inline constexpr int kMaxLineCells = Tui::kMaxCols;

enum class ClockMode : std::uint16_t { kOff = 0, k24Hour = 1, k12Hour = 2 };

struct ClockSettings {
  std::uint16_t column = 0;
  std::uint16_t row = 0;
  std::uint8_t attribute = 0x07;
  std::uint16_t mode = 0;  // 0 off, 1 24-hour, 2 12-hour; other values show nothing
  Tui::Window window = 0;
};

// The toolkit's module state (the clock, the bracket attribute) and operations.
class Toolkit {
 public:
  explicit Toolkit(Tui::Console& console) : con(console) {}

  Tui::Console& con;
  ClockSettings clock;
  std::uint8_t bracketAttr = 0x0A;  // light green on black, set once
  int lastBellHour = -1;  // the hour whose bell has sounded; -1 outside the bell's two tenths

  // --- line writers, at the window's cursor
  void WriteMarkup(Tui::Window w, std::string_view text, std::uint8_t normal, std::uint8_t key);
  void WriteText(Tui::Window w, std::string_view text, std::uint8_t attr);
  void WriteRepeated(Tui::Window w, std::string_view text, unsigned count, std::uint8_t attr);
  void WriteSpaces(Tui::Window w, unsigned count, std::uint8_t attr);
  void WriteCentred(Tui::Window w, std::string_view text, std::uint8_t attr, int left, int width,
                    int row, bool underline);

  // --- keys
  // A waiting key; else 0 after refreshing the clock and waiting until input
  // comes or the clock's text would change, so a loop of PollKey costs
  // nothing while nothing happens.
  int PollKey();
  // PollKey without its wait, for a pass that has work at hand already.
  int PollKeyWithoutWaiting();
  int ReadKey();  // PollKey until a key comes
  // Edits the text in place in a field of N cells at the window cursor; returns on Enter.
  // It is a LineEditor driven by ReadKey until Enter.
  void ReadLine(Tui::Window w, char* text, std::size_t capacity, std::uint8_t attr);
  // ReadLine over an array of size cells whose typing stops at limit
  // characters (a text already longer is kept, and an end is written only
  // when the text is shorter than the array). Enter ends it, and so do Tab
  // and Shift Tab when tabEnds is set; the key that ended it is returned.
  int ReadField(Tui::Window w, char* text, std::size_t size, std::size_t limit, std::uint8_t attr,
                bool tabEnds);
  template <std::size_t N>
  void ReadLine(Tui::Window w, PasFun::Str<N>& s, std::uint8_t attr) {
    ReadLine(w, s.c, N, attr);
  }

  // --- clock
  void SetClock(const ClockSettings& settings) { clock = settings; }
  void UpdateClock();
  // Waits until input comes or the clock drawn by the last UpdateClock would
  // change (without a clock, until input comes).
  void WaitForInputOrClock();

 private:
  int clockWaitMs_ = -1;  // how long the text of the last UpdateClock stays; -1 no clock
};

// The line editor's field over a caller's array, one key at a time. ReadLine
// drives it until Enter; a box that shares the keyboard with other work (the
// browser's find box) hands it the keys it does not take itself. The array is
// NUL from the end of its text to its end, as ReadLine keeps it.
class LineEditor {
 public:
  // The field starts at the window cursor, capacity cells wide; insert is on
  // and the position at the end of the text.
  LineEditor(Toolkit& tk, Tui::Window w, char* text, std::size_t capacity, std::uint8_t attr);
  // A field over an array of size characters where typing stops at limit
  // (at most size): a longer text already there is shown and kept whole.
  LineEditor(Toolkit& tk, Tui::Window w, char* text, std::size_t size, std::size_t limit,
             std::uint8_t attr);

  // Acts on one key as the editor does (Enter is the caller's): Backspace,
  // Left, Right, Home, End, Del, Ins, Esc (empties the field), the line keys
  // of a terminal (Ctrl A start, Ctrl E end, Ctrl U erase to the start,
  // Ctrl K erase to the end, Ctrl W erase the word before the cursor), a
  // character code below 256 (a bell when it does not fit); any other key is
  // ignored.
  void Act(int key);
  // Writes the text and blanks up to the field's end, and shows the hardware
  // cursor at the position, underline in insert mode, a block in overwrite.
  void Draw();
  // Hides the hardware cursor; the text stays as edited.
  void Finish();

  std::string_view Text() const { return {text_, length_}; }

 private:
  void DeleteAtPos();
  void PutAtPos(char c);
  void Erase(std::size_t from, std::size_t to);  // characters from..to-1 go
  bool LineKey(int key);                         // the terminal's line keys

  Toolkit& tk_;
  Tui::Window window_;
  int startCol_, startRow_;
  char* text_;
  std::size_t capacity_;  // N, the array's size
  std::size_t limit_;     // where typing stops (N unless told)
  std::size_t length_;    // L
  std::size_t pos_;       // P
  std::size_t width_;     // the cells drawn: the limit, or a longer text given
  bool insert_ = true;
  std::uint8_t attr_;
};

// The characters a markup line shows, one a cell, as WriteMarkup draws them
// (its codes take no cell, a tab its blanks).
std::string MarkupText(std::string_view markup);

// Milliseconds from t until the clock's text changes: both forms show the
// colon in the first half of every second, so at the next half second.
int MsUntilClockChange(const Tui::TimeOfDay& t);

// The clock texts for a time of day (8 characters each), blinking colon applied.
std::string ClockText24(const Tui::TimeOfDay& t);
std::string ClockText12(const Tui::TimeOfDay& t);

}  // namespace IOLib
