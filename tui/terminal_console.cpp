// The ncursesw terminal backend (interface stub; the full backend follows).
#include "tui/terminal_console.h"

#include <ctime>

namespace Tui {

struct TerminalBackend::Impl {
  std::string failure;
};

TerminalBackend::TerminalBackend() : impl_(std::make_unique<Impl>()) {}
TerminalBackend::~TerminalBackend() = default;

std::string TerminalBackend::FailureMessage() const {
  return impl_->failure;
}

bool TerminalBackend::BeginFullScreen() {
  impl_->failure = "the terminal backend is not built yet";
  return false;
}
void TerminalBackend::EndFullScreen() {}
void TerminalBackend::Present(const Frame&, int, int, CursorShape, bool) {}
bool TerminalBackend::IsColour() {
  return false;
}
bool TerminalBackend::KeyWaiting() {
  return false;
}
int TerminalBackend::ReadKeyCode() {
  return 27;
}
bool TerminalBackend::MouseReset() {
  return false;
}
MouseState TerminalBackend::MouseStatus() {
  return {};
}
TimeOfDay TerminalBackend::Now() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  return {tm.tm_hour, tm.tm_min, tm.tm_sec, 0};
}
void TerminalBackend::Bell() {}

}  // namespace Tui
