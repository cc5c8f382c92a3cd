// The terminal backend's input: the keyboard's terminal is read as it
// delivers, its bytes decoded into keys and the mouse state
// (tui/terminal_decoder.h), and a wait blocks in poll() until input comes, a
// signal (a resize, the return from a stop) wakes it, or its time is up. Nothing
// is read on a timer, and the window size is asked for only after a resize.
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "tui/keys.h"
#include "tui/terminal_impl.h"

namespace Tui {

namespace {

using Clock = std::chrono::steady_clock;

// poll() until the deadline, again after a signal; -1 waits without limit.
int PollUntil(pollfd* fds, nfds_t n, int timeoutMs) {
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    int wait = timeoutMs;
    if (timeoutMs > 0) {
      auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
      wait = left > 0 ? static_cast<int>(left) : 0;
    }
    int r = poll(fds, n, wait);
    if (r >= 0 || errno != EINTR) return r;
  }
}

}  // namespace

int TerminalSource::NextByte(int timeoutMs) {
  if (pos_ < len_) return buf_[pos_++];
  if (!Fill(timeoutMs)) return -1;
  return buf_[pos_++];
}

bool TerminalSource::Fill(int timeoutMs) {
  if (Buffered()) return true;
  if (closed || fd < 0) return false;
  pollfd p{fd, POLLIN, 0};
  if (PollUntil(&p, 1, timeoutMs) <= 0) return false;
  ssize_t n = read(fd, buf_, sizeof buf_);
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return false;
  if (n <= 0) {
    // The terminal is gone (its end, or EIO after a hang-up). SIGHUP ends
    // the program then; when SIGHUP is ignored (a start under nohup or
    // trap "" HUP) this is the only sign, and the program ends all the same.
    closed = true;
    EndOnHangUp();
  }
  pos_ = 0;
  len_ = static_cast<std::size_t>(n);
  return true;
}

// The size is compared after a resize and once after the screen is set up;
// the frame is drawn again for the new size.
void TerminalBackend::Impl::CheckSize() {
  struct winsize ws {};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) != 0 || ws.ws_row == 0 || ws.ws_col == 0) return;
  if (ws.ws_row == LINES && ws.ws_col == COLS) return;
  resize_term(ws.ws_row, ws.ws_col);
  if (lastValid) Repaint();
}

// A handler sets its flag before it writes to the pipe, so the flags alone
// say whether there is anything to do.
void TerminalBackend::Impl::HandleSignals() {
  bool resized = TakeResized();
  bool resumed = TakeResumed();
  if (resized || resumed) DrainSignalPipe();
  if (!active) return;
  if (resized || resumed) CheckSize();
  if (resumed) Repaint();
}

// Takes everything that has arrived, without waiting for more.
void TerminalBackend::Impl::Pump() {
  HandleSignals();
  if (decoder.Decode(source)) news = true;
  UseSyncAnswer();
}

// Blocks until input comes that no earlier wait has reported (or a resize, or
// the return from a stop), or until timeoutMs pass; -1 waits without limit.
bool TerminalBackend::Impl::WaitForInput(int timeoutMs) {
  Pump();
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!news) {
    if (source.Buffered() && decoder.Decode(source)) {
      news = true;
      break;
    }
    int wait = timeoutMs;
    if (timeoutMs >= 0) {
      auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0) return false;
      wait = static_cast<int>(left);
    }
    pollfd fds[2] = {{SignalPipe(), POLLIN, 0}, {source.closed ? -1 : source.fd, POLLIN, 0}};
    int r = poll(fds, 2, wait);
    if (r < 0 && errno != EINTR) return false;
    if (r == 0) return false;
    if (fds[0].revents != 0) {
      DrainSignalPipe();
      HandleSignals();
      news = true;
    }
    if (fds[1].revents != 0) {
      if (decoder.Decode(source)) news = true;
      UseSyncAnswer();
    }
  }
  news = false;
  return true;
}

// --- the backend

bool TerminalBackend::KeyWaiting() {
  if (!impl_->active) return false;
  if (!impl_->decoder.KeyWaiting()) impl_->Pump();
  return impl_->decoder.KeyWaiting();
}

int TerminalBackend::ReadKeyCode() {
  if (!impl_->active) {
    // Outside full-screen mode the terminal is a plain stream: a line-mode byte.
    unsigned char byte = 0;
    ssize_t n = read(STDIN_FILENO, &byte, 1);
    if (n != 1) return Keys::kEsc;
    return byte == '\n' ? Keys::kEnter : byte;
  }
  while (!impl_->decoder.KeyWaiting()) {
    impl_->Pump();
    if (impl_->decoder.KeyWaiting()) break;
    impl_->WaitForInput(-1);
  }
  return impl_->decoder.TakeKey();
}

bool TerminalBackend::WaitForInput(int timeoutMs) {
  if (!impl_->active) return false;
  return impl_->WaitForInput(timeoutMs);
}

bool TerminalBackend::MouseReset() {
  impl_->Probe();
  impl_->decoder.ResetMouse();
  return impl_->termMouse;
}

MouseState TerminalBackend::MouseStatus() {
  if (impl_->active) impl_->Pump();
  return impl_->decoder.TakeMouseState();
}

}  // namespace Tui
