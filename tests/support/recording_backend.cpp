/*
 * Adds a history of presented frames to the memory backend and searches it for text. The search
 * goes row by row, so text continued on the next row is not found.
 */
#include "tests/support/recording_backend.h"

#include <cstring>

#include "tests/support/screen_check.h"

namespace LorTest {

bool FrameHolds(const Tui::Frame& frame, std::string_view text) {
  for (int row = 0; row < Tui::kScreenRows; ++row) {
    if (RowBytes(frame, row, 0, Tui::kScreenCols - 1).find(text) != std::string::npos) return true;
  }
  return false;
}

void RecordingBackend::Present(const Tui::Frame& frame, int col, int row, Tui::CursorShape shape,
                               bool bright) {
  MemoryBackend::Present(frame, col, row, shape, bright);
  if (!recording) return;
  // Only the last kept frame is compared, so frames A, A, B, A are kept as A, B, A.
  if (frames.empty() || std::memcmp(&frames.back(), &frame, sizeof frame) != 0) {
    frames.push_back(frame);
  }
}

int RecordingBackend::ReadKeyCode() {
  const int code = MemoryBackend::ReadKeyCode();
  if (onKey) onKey(code);
  return code;
}

bool RecordingBackend::Showed(std::string_view text) const {
  return TimesShown(text) > 0;
}

int RecordingBackend::TimesShown(std::string_view text) const {
  int times = 0;
  bool before = false;
  for (const Tui::Frame& frame : frames) {
    bool now = FrameHolds(frame, text);
    // Counts changes from absent to present: absent, shown, shown, absent, shown gives 2.
    if (now && !before) ++times;
    before = now;
  }
  return times;
}

}  // namespace LorTest
