/*
 * Plays a test's scripted input back to the program and records what the program shows. The Push
 * calls append events; KeyWaiting, ReadKeyCode and MouseStatus test the front one with FrontDue,
 * and the last two remove it through Take, which restarts the time that the next pause is measured
 * from. A key behind a mouse event stays hidden from KeyWaiting until one of those two has taken
 * the mouse event.
 */
#include "tui/memory_backend.h"

namespace Tui {

namespace {
constexpr long kDay = 24L * 60 * 60 * 100;
}

void MemoryBackend::PushKey(int code, int pauseHundredths) {
  Event e;
  e.isKey = true;
  e.key = code;
  e.dueAfter = pauseHundredths + pendingPause_;
  pendingPause_ = 0;
  idlePolls_ = 0;  // a script given more input starts its idle count afresh
  events_.push_back(e);
}

void MemoryBackend::PushKeys(std::initializer_list<int> codes) {
  for (int c : codes) PushKey(c);
}

void MemoryBackend::PushText(std::string_view text) {
  // Where char is signed, byte 0xE9 would become -23; the cast keeps it 233, within the 1..255
  // character codes.
  for (char ch : text) PushKey(static_cast<unsigned char>(ch));
}

void MemoryBackend::PushMouse(int buttons, int col, int row, int pauseHundredths) {
  Event e;
  e.isKey = false;
  e.mouse.buttons = static_cast<std::uint16_t>(buttons);
  e.mouse.x = static_cast<std::uint16_t>(col * 8);
  e.mouse.y = static_cast<std::uint16_t>(row * 8);
  e.dueAfter = pauseHundredths + pendingPause_;
  pendingPause_ = 0;
  idlePolls_ = 0;  // a script given more input starts its idle count afresh
  events_.push_back(e);
}

void MemoryBackend::PushClick(int col, int row, int buttons) {
  // A pending pause delays only the press; the release is due as soon as the press is taken.
  PushMouse(buttons, col, row);
  PushMouse(0, col, row);
}

void MemoryBackend::PushWheel(int notches, int col, int row, int pauseHundredths) {
  PushMouse(0, col, row, pauseHundredths);
  events_.back().mouse.wheel = static_cast<std::int16_t>(notches);
}

void MemoryBackend::PushPause(int hundredths) {
  pendingPause_ += hundredths;
}

void MemoryBackend::SetTime(int h, int m, int s, int hundredths) {
  clock_ = ((h * 60L + m) * 60L + s) * 100L + hundredths;
  // Without this the jump in the clock would count as elapsed time and could make a paused event
  // due at once.
  lastTaken_ = clock_;
}

bool MemoryBackend::BeginFullScreen() {
  if (!terminalAvailable) return false;
  fullScreen = true;
  ++fullScreenBegins;
  return true;
}

void MemoryBackend::EndFullScreen() {
  fullScreen = false;
  ++fullScreenEnds;
}

void MemoryBackend::Present(const Frame& frame, int col, int row, CursorShape shape, bool bright) {
  presented = frame;
  ++presentCount;
  cursorCol = col;
  cursorRow = row;
  cursorShape = shape;
  brightBackgrounds = bright;
}

void MemoryBackend::Advance() {
  clock_ = (clock_ + autoAdvance) % kDay;
}

bool MemoryBackend::FrontDue() const {
  if (events_.empty()) return false;
  // Adding kDay keeps the difference right across midnight: taken at 8639990 and now at 10 gives
  // 20. The result stays below kDay, so a pause must be shorter than a day.
  long elapsed = (clock_ - lastTaken_ + kDay) % kDay;
  return elapsed >= events_.front().dueAfter;
}

void MemoryBackend::Take() {
  events_.pop_front();
  lastTaken_ = clock_;
  idlePolls_ = 0;
}

// Counts polls that took nothing; a program stuck waiting on a script that
// will never give it what it waits for fails the test.
void MemoryBackend::IdlePoll() {
  if (++idlePolls_ > idlePollLimit) throw ScriptExhausted();
}

bool MemoryBackend::KeyWaiting() {
  Advance();
  // Counted even when a key is due, because looking does not take it.
  IdlePoll();
  return FrontDue() && events_.front().isKey;
}

int MemoryBackend::ReadKeyCode() {
  // Reading with nothing due waits: the clock runs until the key is due.
  for (;;) {
    if (FrontDue() && events_.front().isKey) {
      int key = events_.front().key;
      Take();
      return key;
    }
    if (FrontDue() && !events_.front().isKey) {
      // Mouse events ahead of the key are applied, not reported, so a whole click passed here
      // leaves just its released state.
      mouse = events_.front().mouse;
      Take();
      continue;
    }
    Advance();
    IdlePoll();
  }
}

bool MemoryBackend::WaitForInput(int timeoutMs) {
  lastWaitMs = timeoutMs;
  ++waitCount;
  // True for a due mouse event as well as a key.
  return FrontDue();
}

MouseState MemoryBackend::MouseStatus() {
  Advance();
  IdlePoll();
  if (FrontDue() && !events_.front().isKey) {
    mouse = events_.front().mouse;
    Take();
  }
  MouseState now = mouse;
  mouse.wheel = 0;  // each notch is reported once
  return now;
}

TimeOfDay MemoryBackend::Now() {
  // The clock moves but no idle poll is counted, so a loop calling only Now never reaches
  // ScriptExhausted.
  Advance();
  TimeOfDay t;
  long c = clock_;
  t.hundredths = static_cast<int>(c % 100);
  c /= 100;
  t.seconds = static_cast<int>(c % 60);
  c /= 60;
  t.minutes = static_cast<int>(c % 60);
  t.hours = static_cast<int>(c / 60);
  return t;
}

}  // namespace Tui
