// The console on a real terminal, through ncursesw. This header's files
// (tui/terminal_*.cpp) are the only place that sees curses; the rest of the
// program sees Tui::Backend.
//
// Nothing touches the terminal before BeginFullScreen, so the command-line
// searches stay a plain text stream ("lor -f word | grep x" shows no escapes).
#pragma once

#include <memory>
#include <string>

#include "tui/console.h"

namespace Tui {

class TerminalBackend : public Backend {
 public:
  TerminalBackend();
  ~TerminalBackend() override;
  TerminalBackend(const TerminalBackend&) = delete;
  TerminalBackend& operator=(const TerminalBackend&) = delete;

  // The one-line reason when BeginFullScreen failed ("" otherwise).
  std::string FailureMessage() const;

  bool BeginFullScreen() override;
  void EndFullScreen() override;
  void Present(const Frame& frame, int cursorCol, int cursorRow, CursorShape shape,
               bool brightBackgrounds) override;
  ScreenSize Size() override;
  bool IsColour() override;
  bool KeyWaiting() override;
  int ReadKeyCode() override;
  bool WaitForInput(int timeoutMs) override;
  bool MouseReset() override;
  MouseState MouseStatus() override;
  TimeOfDay Now() override;
  void Bell() override;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace Tui
