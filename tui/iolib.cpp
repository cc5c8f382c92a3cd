#include "tui/iolib.h"

#include <array>
#include <cstring>

#include "tui/keys.h"

namespace IOLib {

namespace {

using Line = std::array<Tui::Cell, kMaxLineCells>;

// A text ends at its first NUL or at the end of its array.
std::string_view UpToNul(std::string_view text) {
  std::size_t nul = text.find('\0');
  return nul == std::string_view::npos ? text : text.substr(0, nul);
}

Tui::Cell MakeCell(char ch, std::uint8_t attr) {
  return Tui::Cell{static_cast<std::uint8_t>(ch), attr};
}

// A tab fills with blanks to the next multiple of 8 cells of this line (at
// least one blank); 80 is a multiple of 8, so it never passes the line's end.
void ExpandTab(Line& line, int& n, std::uint8_t attr) {
  do {
    line[static_cast<std::size_t>(n++)] = MakeCell(' ', attr);
  } while (n % 8 != 0);
}

void Put(Tui::Console& con, Tui::Window w, const Line& line, int n) {
  if (n > 0)
    con.WriteCells(w, std::span<const Tui::Cell>(line.data(), static_cast<std::size_t>(n)));
}

}  // namespace

// The markup rules are tried in a fixed order for every character; the order
// is what makes "@@" one hot "@", a "}" outside braces an ordinary character,
// and markup after "@" act while the hot letter waits for the next drawn one.
void Toolkit::WriteMarkup(Tui::Window w, std::string_view text, std::uint8_t normal,
                          std::uint8_t key) {
  text = UpToNul(text);
  Line line;
  int n = 0;
  std::uint8_t current = normal;
  bool hotPending = false, inBraces = false, inBrackets = false;
  for (std::size_t i = 0; i < text.size() && n < kMaxLineCells; ++i) {
    char c = text[i];
    auto u = static_cast<unsigned char>(c);
    if (c == '@' && !hotPending) {
      hotPending = true;
    } else if (c == '{' && !inBraces) {
      inBraces = true;
      current = key;
    } else if (inBraces && c == '}') {
      inBraces = false;
      current = normal;
    } else if (c == '[' && !inBrackets) {
      inBrackets = true;
      current = bracketAttr;
    } else if (inBrackets && c == ']') {
      inBrackets = false;
      current = normal;
    } else if (u >= 0x80 && u <= 0x8F) {
      current = static_cast<std::uint8_t>((normal & 0xF0) + (u - 0x80));
    } else if (hotPending) {
      line[static_cast<std::size_t>(n++)] = MakeCell(c, key);
      hotPending = false;
    } else if (c == '\t') {
      ExpandTab(line, n, current);
    } else {
      line[static_cast<std::size_t>(n++)] = MakeCell(c, current);
    }
  }
  Put(con, w, line, n);
}

void Toolkit::WriteText(Tui::Window w, std::string_view text, std::uint8_t attr) {
  text = UpToNul(text);
  Line line;
  int n = 0;
  for (std::size_t i = 0; i < text.size() && n < kMaxLineCells; ++i) {
    if (text[i] == '\t') {
      ExpandTab(line, n, attr);
    } else {
      line[static_cast<std::size_t>(n++)] = MakeCell(text[i], attr);
    }
  }
  Put(con, w, line, n);
}

void Toolkit::WriteRepeated(Tui::Window w, std::string_view text, unsigned count,
                            std::uint8_t attr) {
  for (unsigned i = 0; i < count; ++i) WriteText(w, text, attr);
}

void Toolkit::WriteSpaces(Tui::Window w, unsigned count, std::uint8_t attr) {
  WriteRepeated(w, " ", count, attr);
}

// The caller keeps the text shorter than the width.
void Toolkit::WriteCentred(Tui::Window w, std::string_view text, std::uint8_t attr, int left,
                           int width, int row, bool underline) {
  text = UpToNul(text);
  int length = static_cast<int>(text.size());
  int col = left + (width - length - 1) / 2;
  con.GotoXY(w, col, row);
  WriteText(w, text, attr);
  if (underline) {
    con.GotoXY(w, col, row + 1);
    WriteRepeated(w, "-", static_cast<unsigned>(length), attr);
  }
}

int Toolkit::PollKey() {
  int key = PollKeyWithoutWaiting();
  if (key == Keys::kNone) WaitForInputOrClock();
  return key;
}

int Toolkit::PollKeyWithoutWaiting() {
  if (con.KeyWaiting()) return con.ReadKeyCode();
  UpdateClock();
  return Keys::kNone;
}

void Toolkit::WaitForInputOrClock() {
  con.WaitForInput(clockWaitMs_);
}

int Toolkit::ReadKey() {
  int key;
  do {
    key = PollKey();
  } while (key == Keys::kNone);
  return key;
}

namespace {

// One ReadLine call's editing state over the caller's array.
struct Field {
  char* text;
  std::size_t capacity;  // N
  std::size_t length;    // L
  std::size_t pos;       // P
  bool insert = true;

  void DeleteAtPos() {
    if (pos + 1 == length) {
      text[pos] = '\0';
      --length;
    } else if (!insert) {
      text[pos] = ' ';
    } else {
      std::memmove(text + pos, text + pos + 1, length - pos - 1);
      text[length - 1] = '\0';
      --length;
    }
  }

  void PutAtPos(char c) {
    if (length == 0 || pos == length) {
      text[pos] = c;
      ++length;
      ++pos;
    } else if (insert) {
      std::memmove(text + pos + 1, text + pos, length - pos);
      text[pos] = c;
      ++pos;
      ++length;
    } else {
      text[pos] = c;
      ++pos;
    }
  }
};

}  // namespace

void Toolkit::ReadLine(Tui::Window w, char* text, std::size_t capacity, std::uint8_t attr) {
  con.ShowCursor(w, Tui::CursorShape::kUnderline);
  const int startCol = con.WhereX(w);
  const int startRow = con.WhereY(w);
  Field f{text, capacity, ::strnlen(text, capacity), 0};
  f.pos = f.length;

  auto draw = [&] {
    con.HideCursor();
    con.GotoXY(w, startCol, startRow);
    WriteText(w, std::string_view(f.text, f.length), attr);
    WriteSpaces(w, static_cast<unsigned>(f.capacity - f.length), attr);
    con.GotoXY(w, startCol + static_cast<int>(f.pos), startRow);
    con.ShowCursor(w, f.insert ? Tui::CursorShape::kUnderline : Tui::CursorShape::kBlock);
  };

  draw();
  for (int key = ReadKey(); key != Keys::kEnter; key = ReadKey()) {
    switch (key) {
      case Keys::kBackspace:
        if (f.pos > 0) {
          --f.pos;
          f.DeleteAtPos();
        }
        break;
      case Keys::kLeft:
        if (f.pos > 0) --f.pos;
        break;
      case Keys::kRight:
        if (f.pos < f.length) ++f.pos;
        break;
      case Keys::kHome:
        f.pos = 0;
        break;
      case Keys::kEnd:
        f.pos = f.length;
        break;
      case Keys::kDel:
        if (f.pos < f.length) f.DeleteAtPos();
        break;
      case Keys::kIns:
        f.insert = !f.insert;
        break;
      case Keys::kNotInCodePage:
        // The field cannot hold it: say so rather than lose the key unseen.
        con.Bell();
        break;
      case Keys::kEsc:
        if (f.length > 0) {
          std::memset(f.text, 0, f.capacity);
          f.length = 0;
          f.pos = 0;
        }
        break;
      default:
        if (key < Keys::kExtended) {
          if ((!f.insert && f.pos < f.capacity) || (f.insert && f.length < f.capacity))
            f.PutAtPos(static_cast<char>(key));
        }
        break;
    }
    draw();
  }
  if (f.length < f.capacity) f.text[f.length] = '\0';
  con.HideCursor();
}

namespace {

void TwoDigits(std::string& s, int v) {
  s += static_cast<char>('0' + v / 10 % 10);
  s += static_cast<char>('0' + v % 10);
}

// The colon after the hour shows in the first half of every second.
void Blink(std::string& s, const Tui::TimeOfDay& t) {
  if (t.hundredths / 10 >= 5) s[2] = ' ';
}

}  // namespace

std::string ClockText24(const Tui::TimeOfDay& t) {
  std::string s;
  TwoDigits(s, t.hours);
  s += ':';
  TwoDigits(s, t.minutes);
  s += ':';
  TwoDigits(s, t.seconds);
  Blink(s, t);
  return s;
}

std::string ClockText12(const Tui::TimeOfDay& t) {
  int h12 = t.hours == 0 ? 12 : (t.hours > 12 ? t.hours - 12 : t.hours);
  std::string s;
  s += h12 >= 10 ? '1' : ' ';
  s += static_cast<char>('0' + h12 % 10);
  s += ':';
  TwoDigits(s, t.minutes);
  s += ' ';
  s += t.hours < 12 ? 'a' : 'p';
  s += 'm';
  Blink(s, t);
  return s;
}

// The hundredths are cut, not rounded, so the wait never ends before the
// change; a millisecond more covers a wall clock a little ahead of the timer.
int MsUntilClockChange(const Tui::TimeOfDay& t) {
  return (50 - t.hundredths % 50) * 10 + 1;
}

// The bell marks the first two tenths of every full hour. A key wait refreshes
// the clock many times within those two tenths, so the bell sounds on the first
// refresh only: lastBellHour remembers the hour rung, and any refresh outside
// the two tenths forgets it, so the same hour rings again the next day.
void Toolkit::UpdateClock() {
  Tui::TimeOfDay t = con.Now();
  int tenth = t.hundredths / 10;
  clockWaitMs_ = -1;
  if (clock.mode != static_cast<std::uint16_t>(ClockMode::k24Hour) &&
      clock.mode != static_cast<std::uint16_t>(ClockMode::k12Hour))
    return;
  clockWaitMs_ = MsUntilClockChange(t);
  Tui::Window w = clock.window;
  int oldCol = con.WhereX(w), oldRow = con.WhereY(w);
  con.GotoXY(w, clock.column, clock.row);
  bool bellTime = t.minutes == 0 && t.seconds == 0 && tenth < 2;
  if (bellTime && lastBellHour != t.hours) {
    con.Bell();
    lastBellHour = t.hours;
  } else if (!bellTime) {
    lastBellHour = -1;
  }
  bool form24 = clock.mode == static_cast<std::uint16_t>(ClockMode::k24Hour);
  WriteText(w, form24 ? ClockText24(t) : ClockText12(t), clock.attribute);
  con.GotoXY(w, oldCol, oldRow);
}

}  // namespace IOLib
