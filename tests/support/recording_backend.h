// The in-memory backend that also keeps every distinct frame it was shown, so
// a test can tell what a dialog put on the screen while it waited for a key,
// after the dialog has closed again (a message box, a menu), and that lets a
// test act when a key of its script is read.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "tui/memory_backend.h"

namespace LorTest {

// true when some row of the frame holds text (code page 437 bytes).
bool FrameHolds(const Tui::Frame& frame, std::string_view text);

class RecordingBackend : public Tui::MemoryBackend {
 public:
  void Present(const Tui::Frame& frame, int col, int row, Tui::CursorShape shape,
               bool bright) override;
  int ReadKeyCode() override;

  // Every frame that differed from the one before it, in order, while recording.
  bool recording = true;
  std::vector<Tui::Frame> frames;
  // Called with each key the program reads, once it has been read: a test's
  // way to act in the middle of a run (delete a file, note the screen) on a
  // key that means nothing to the program.
  std::function<void(int code)> onKey;

  // true when some row of some frame shown holds text.
  bool Showed(std::string_view text) const;
  // How many frames in a row-run started showing text (a box shown twice counts 2).
  int TimesShown(std::string_view text) const;
  void Forget() { frames.clear(); }
};

}  // namespace LorTest
