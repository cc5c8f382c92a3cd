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

// The markup rules are tried in a fixed order for every character; the order
// is what makes "@@" one hot "@", a "}" outside braces an ordinary character,
// and markup after "@" act while the hot letter waits for the next drawn one.
// Returns the number of cells laid out in line.
int LayOutMarkup(std::string_view text, std::uint8_t normal, std::uint8_t key, std::uint8_t bracket,
                 Line& line) {
  text = UpToNul(text);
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
      current = bracket;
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
  return n;
}

}  // namespace

void Toolkit::WriteMarkup(Tui::Window w, std::string_view text, std::uint8_t normal,
                          std::uint8_t key) {
  Line line;
  const int n = LayOutMarkup(text, normal, key, bracketAttr, line);
  Put(con, w, line, n);
}

std::string MarkupText(std::string_view markup) {
  Line line;
  const int n = LayOutMarkup(markup, 0, 0, 0, line);
  std::string shown;
  for (int i = 0; i < n; ++i) shown += static_cast<char>(line[static_cast<std::size_t>(i)].ch);
  return shown;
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

LineEditor::LineEditor(Toolkit& tk, Tui::Window w, char* text, std::size_t capacity,
                       std::uint8_t attr)
    : LineEditor(tk, w, text, capacity, capacity, attr) {}

LineEditor::LineEditor(Toolkit& tk, Tui::Window w, char* text, std::size_t size, std::size_t limit,
                       std::uint8_t attr)
    : tk_(tk),
      window_(w),
      startCol_(tk.con.WhereX(w)),
      startRow_(tk.con.WhereY(w)),
      text_(text),
      capacity_(size),
      limit_(limit < size ? limit : size),
      length_(::strnlen(text, size)),
      pos_(length_),
      // A longer text given is as wide as the field ever gets: typing stops
      // at the limit.
      width_(length_ > limit_ ? length_ : limit_),
      attr_(attr) {}

void LineEditor::DeleteAtPos() {
  if (pos_ + 1 == length_) {
    text_[pos_] = '\0';
    --length_;
  } else if (!insert_) {
    text_[pos_] = ' ';
  } else {
    std::memmove(text_ + pos_, text_ + pos_ + 1, length_ - pos_ - 1);
    text_[length_ - 1] = '\0';
    --length_;
  }
}

void LineEditor::PutAtPos(char c) {
  if (length_ == 0 || pos_ == length_) {
    text_[pos_] = c;
    ++length_;
    ++pos_;
  } else if (insert_) {
    std::memmove(text_ + pos_ + 1, text_ + pos_, length_ - pos_);
    text_[pos_] = c;
    ++pos_;
    ++length_;
  } else {
    text_[pos_] = c;
    ++pos_;
  }
}

void LineEditor::Erase(std::size_t from, std::size_t to) {
  if (to <= from) return;
  std::memmove(text_ + from, text_ + to, length_ - to);
  const std::size_t gone = to - from;
  std::memset(text_ + length_ - gone, 0, gone);
  length_ -= gone;
  pos_ = from;
}

// The keys a terminal's line discipline and shells give: control codes that
// would otherwise be typed into the field as code page 437 symbols.
bool LineEditor::LineKey(int key) {
  constexpr int kCtrlA = 1, kCtrlE = 5, kCtrlK = 11, kCtrlU = 21, kCtrlW = 23;
  switch (key) {
    case kCtrlA:
      pos_ = 0;
      return true;
    case kCtrlE:
      pos_ = length_;
      return true;
    case kCtrlU:
      Erase(0, pos_);
      return true;
    case kCtrlK:
      Erase(pos_, length_);
      return true;
    case kCtrlW: {
      std::size_t from = pos_;
      while (from > 0 && text_[from - 1] == ' ') --from;
      while (from > 0 && text_[from - 1] != ' ') --from;
      Erase(from, pos_);
      return true;
    }
    default:
      return false;
  }
}

void LineEditor::Act(int key) {
  if (LineKey(key)) return;
  switch (key) {
    case Keys::kBackspace:
      if (pos_ > 0) {
        --pos_;
        DeleteAtPos();
      }
      break;
    case Keys::kLeft:
      if (pos_ > 0) --pos_;
      break;
    case Keys::kRight:
      if (pos_ < length_) ++pos_;
      break;
    case Keys::kHome:
      pos_ = 0;
      break;
    case Keys::kEnd:
      pos_ = length_;
      break;
    case Keys::kDel:
      if (pos_ < length_) DeleteAtPos();
      break;
    case Keys::kIns:
      insert_ = !insert_;
      break;
    case Keys::kNotInCodePage:
      // The field cannot hold it: say so rather than lose the key unseen.
      tk_.con.Bell();
      break;
    case Keys::kEsc:
      if (length_ > 0) {
        std::memset(text_, 0, capacity_);
        length_ = 0;
        pos_ = 0;
      }
      break;
    default:
      if (key > Keys::kNone && key < Keys::kExtended) {
        // Overwriting a character there never lengthens the text; anything
        // else fits only below the typing limit, and a key that does not
        // fit is heard.
        const bool fits = insert_ ? length_ < limit_ : (pos_ < length_ || pos_ < limit_);
        if (fits) {
          PutAtPos(static_cast<char>(key));
        } else {
          tk_.con.Bell();
        }
      }
      break;
  }
}

void LineEditor::Draw() {
  Tui::Console& con = tk_.con;
  con.HideCursor();
  con.GotoXY(window_, startCol_, startRow_);
  tk_.WriteText(window_, std::string_view(text_, length_), attr_);
  // Blanks over the whole width, so a character erased from a text longer
  // than the limit leaves no trace.
  if (length_ < width_) tk_.WriteSpaces(window_, static_cast<unsigned>(width_ - length_), attr_);
  con.GotoXY(window_, startCol_ + static_cast<int>(pos_), startRow_);
  con.ShowCursor(window_, insert_ ? Tui::CursorShape::kUnderline : Tui::CursorShape::kBlock);
}

void LineEditor::Finish() {
  if (length_ < capacity_) text_[length_] = '\0';
  tk_.con.HideCursor();
}

void Toolkit::ReadLine(Tui::Window w, char* text, std::size_t capacity, std::uint8_t attr) {
  con.ShowCursor(w, Tui::CursorShape::kUnderline);
  LineEditor field(*this, w, text, capacity, attr);
  field.Draw();
  for (int key = ReadKey(); key != Keys::kEnter; key = ReadKey()) {
    field.Act(key);
    field.Draw();
  }
  field.Finish();
}

int Toolkit::ReadField(Tui::Window w, char* text, std::size_t size, std::size_t limit,
                       std::uint8_t attr, bool tabEnds) {
  con.ShowCursor(w, Tui::CursorShape::kUnderline);
  LineEditor field(*this, w, text, size, limit, attr);
  field.Draw();
  int key = ReadKey();
  while (key != Keys::kEnter && !(tabEnds && (key == Keys::kTab || key == Keys::kShiftTab))) {
    field.Act(key);
    field.Draw();
    key = ReadKey();
  }
  field.Finish();
  return key;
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
