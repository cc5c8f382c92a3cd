// The in-memory console backend for tests: the same cells, keys and mouse fed
// from a script that the test writes, and a clock the test sets.
//
// The script is one queue of events, taken strictly in order. A key event is
// seen by KeyWaiting/ReadKeyCode, a mouse event by MouseStatus (one event per
// call, so a press and a release between two polls are both seen). Each event
// may carry a pause: it becomes due only when the clock has run that many
// hundredths past the moment the previous event was taken. The clock advances
// by `autoAdvance` hundredths on every KeyWaiting, MouseStatus and Now call, so
// waits that watch the clock finish.
//
// A wait for input (WaitForInput) returns at once: the script's clock moves
// only by polls, so a test runs the same however its program waits. The wait
// asked for is kept (lastWaitMs, waitCount) for the tests of the waiting itself.
//
// When the script is used up and the program keeps polling, the backend throws
// ScriptExhausted after `idlePollLimit` polls, so a test that forgot a key
// fails instead of hanging.
#pragma once

#include <deque>
#include <stdexcept>
#include <string>
#include <string_view>

#include "tui/console.h"

namespace Tui {

struct ScriptExhausted : std::runtime_error {
  ScriptExhausted()
      : std::runtime_error("the test's input script ran out while the program waited") {}
};

class MemoryBackend : public Backend {
 public:
  // --- the script
  void PushKey(int code, int pauseHundredths = 0);
  void PushKeys(std::initializer_list<int> codes);
  void PushText(std::string_view text);  // one key per character
  // Mouse state from now on: buttons (bit 0 left, bit 1 right) with the pointer on a cell.
  void PushMouse(int buttons, int col, int row, int pauseHundredths = 0);
  // A left (or right) click on a cell: press, then release.
  void PushClick(int col, int row, int buttons = 1);
  // The wheel turned by notches (negative up, positive down) with the pointer
  // on a cell and no button down; MouseStatus reports it once.
  void PushWheel(int notches, int col, int row, int pauseHundredths = 0);
  // Nothing happens for a while (the next event comes later).
  void PushPause(int hundredths);
  bool ScriptDone() const { return events_.empty(); }

  // --- settings the test chooses
  bool colour = true;
  bool mousePresent = true;
  bool terminalAvailable = true;
  ScreenSize size;              // the terminal's size, as Size reports it
  int autoAdvance = 1;          // hundredths per poll
  long idlePollLimit = 200000;  // polls with an empty script before ScriptExhausted
  void SetTime(int h, int m, int s, int hundredths);

  // --- what the program did
  Frame presented;  // the last frame shown (pointer drawn in)
  int presentCount = 0;
  int cursorCol = 0, cursorRow = kScreenRows;
  CursorShape cursorShape = CursorShape::kUnderline;
  bool brightBackgrounds = false;
  bool fullScreen = false;
  int fullScreenBegins = 0;
  int fullScreenEnds = 0;
  int bells = 0;
  MouseState mouse;    // the state MouseStatus reports now
  int lastWaitMs = 0;  // the timeout of the last WaitForInput (-1: none)
  long waitCount = 0;  // WaitForInput calls so far

  // --- Backend
  bool BeginFullScreen() override;
  void EndFullScreen() override;
  void Present(const Frame& frame, int cursorCol, int cursorRow, CursorShape shape,
               bool bright) override;
  ScreenSize Size() override { return size; }
  bool IsColour() override { return colour; }
  bool KeyWaiting() override;
  int ReadKeyCode() override;
  bool WaitForInput(int timeoutMs) override;
  bool MouseReset() override { return mousePresent; }
  MouseState MouseStatus() override;
  TimeOfDay Now() override;
  void Bell() override { ++bells; }

 private:
  struct Event {
    bool isKey = true;
    int key = 0;
    MouseState mouse;
    long dueAfter = 0;  // hundredths after the previous event was taken
  };
  bool FrontDue() const;
  void Take();
  void Advance();
  void IdlePoll();

  std::deque<Event> events_;
  long clock_ = 0;      // hundredths since midnight, wraps at 24 h
  long lastTaken_ = 0;  // clock when the previous event was taken
  long idlePolls_ = 0;
  long pendingPause_ = 0;
};

}  // namespace Tui
