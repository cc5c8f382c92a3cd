// The built browser on a pseudo-terminal, read byte by byte as a terminal
// would: a key after a long idle is drawn at once, the idle program wakes only
// for the clock's visible changes, and synchronized updates are used only
// where the terminal said it knows them.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/database.h"
#include "tests/support/temp_dir.h"

namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point t) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

// lor19 on a pseudo-terminal of 80 x 25, in a catalogue of its own.
class PtyBrowser {
 public:
  explicit PtyBrowser(const std::string& term) {
    std::vector<LorLib::Entry> entries;
    for (int i = 1; i <= 40; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "Entry%03d", i);
      entries.push_back(LorTest::MakeEntry(name, std::string("About ") + name, "p.txt"));
    }
    LorTest::WriteDatabase(dir_ / "lor.ini", entries);
    std::filesystem::copy_file(LOR_BINARY_DIR "/lor19", dir_ / "lor19");
    std::filesystem::permissions(dir_ / "lor19", std::filesystem::perms::owner_all);

    winsize ws{};
    ws.ws_col = 80;
    ws.ws_row = 25;
    pid_ = forkpty(&master_, nullptr, nullptr, &ws);
    if (pid_ == 0) {
      if (chdir(dir_.path().c_str()) != 0) _exit(127);
      setenv("TERM", term.c_str(), 1);
      setenv("LANG", "C.UTF-8", 1);
      unsetenv("LC_ALL");
      unsetenv("LC_CTYPE");
      unsetenv("ESCDELAY");
      unsetenv("TEMP");
      execl("./lor19", "lor19", static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  ~PtyBrowser() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      int status = 0;
      waitpid(pid_, &status, 0);
    }
    if (master_ >= 0) close(master_);
  }
  PtyBrowser(const PtyBrowser&) = delete;
  PtyBrowser& operator=(const PtyBrowser&) = delete;

  bool Started() const { return pid_ > 0 && master_ >= 0; }

  // Reads what arrives for ms milliseconds.
  std::string ReadFor(int ms) {
    std::string got;
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < end) ReadSome(got, static_cast<int>(std::max(1.0, -MsSince(end))));
    return got;
  }
  // Reads until text shows in what came (true), or seconds pass.
  bool ReadUntil(std::string& got, const std::string& text, double seconds = 10) {
    const Clock::time_point start = Clock::now();
    while (got.find(text) == std::string::npos) {
      if (MsSince(start) > seconds * 1000) return false;
      ReadSome(got, 50);
    }
    return true;
  }
  void Send(const std::string& bytes) {
    ssize_t n = write(master_, bytes.data(), bytes.size());
    ASSERT_EQ(n, static_cast<ssize_t>(bytes.size()));
  }
  // How often the program has gone to sleep so far (each wait that blocked).
  long Sleeps() const {
    std::ifstream in("/proc/" + std::to_string(pid_) + "/status");
    std::string line;
    while (std::getline(in, line)) {
      if (line.rfind("voluntary_ctxt_switches:", 0) == 0) return std::atol(line.c_str() + 24);
    }
    return -1;
  }

 private:
  void ReadSome(std::string& got, int timeoutMs) {
    pollfd p{master_, POLLIN, 0};
    if (poll(&p, 1, timeoutMs) <= 0) return;
    char buf[65536];
    ssize_t n = read(master_, buf, sizeof buf);
    if (n > 0) got.append(buf, static_cast<std::size_t>(n));
  }

  LorTest::TempDir dir_;
  int master_ = -1;
  pid_t pid_ = -1;
};

// The time from a Down to the bytes that draw its bar on the next entry.
double DownDrawn(PtyBrowser& b, int nextEntry) {
  char name[16];
  std::snprintf(name, sizeof name, "Entry%03d", nextEntry);
  std::string got;
  const Clock::time_point sent = Clock::now();
  b.Send("\x1bOB");
  EXPECT_TRUE(b.ReadUntil(got, name, 5)) << "no frame for the Down to " << name;
  return MsSince(sent);
}

TEST(IdleBrowser, KeyAfterALongIdleIsDrawnAtOnceAndIdleWakesOnlyForTheClock) {
  PtyBrowser b("xterm-256color");
  ASSERT_TRUE(b.Started());
  std::string first;
  ASSERT_TRUE(b.ReadUntil(first, "Entry016")) << first;
  b.ReadFor(300);

  // Five idle seconds: the clock's colon blinks twice a second, and nothing
  // else wakes the program.
  const long before = b.Sleeps();
  const std::string idle = b.ReadFor(5000);
  const long wakes = b.Sleeps() - before;
  EXPECT_GE(wakes, 8) << "the clock must go on while idle";
  EXPECT_LE(wakes, 16) << "woken " << wakes << " times in 5 s";
  EXPECT_GE(idle.size(), 8 * 10u) << "the clock's changes reach the terminal";

  // The key after the idle, then a few more after shorter idles: each is drawn
  // as soon as it is read, with no timer between (such a timer cost 10 ms).
  std::vector<double> ms{DownDrawn(b, 2)};
  for (int next = 3; next <= 7; ++next) {
    b.ReadFor(400);
    ms.push_back(DownDrawn(b, next));
  }
  std::vector<double> sorted = ms;
  std::sort(sorted.begin(), sorted.end());
  std::string all;
  for (double t : ms) all += std::to_string(t) + " ";
  EXPECT_LT(sorted[sorted.size() / 2], 8.0) << "ms from key to frame: " << all;
  EXPECT_LT(ms[0], 50.0) << "ms from key to frame: " << all;
}

// A frame that goes out wrapped in a synchronized update.
bool Wrapped(const std::string& bytes) {
  return bytes.rfind("\x1b[?2026h", 0) == 0 && bytes.size() > 16 &&
         bytes.compare(bytes.size() - 8, 8, "\x1b[?2026l") == 0;
}

TEST(SynchronizedUpdates, OnlyOnceTheTerminalSaysItKnowsThem) {
  PtyBrowser b("xterm-256color");
  ASSERT_TRUE(b.Started());
  std::string first;
  ASSERT_TRUE(b.ReadUntil(first, "Entry016")) << first;
  first += b.ReadFor(200);
  EXPECT_NE(first.find("\x1b[?2026$p"), std::string::npos) << "the terminal is asked";
  EXPECT_EQ(first.find("\x1b[?2026h"), std::string::npos) << "no answer yet: no wrapping";

  // No answer: a key's frame goes out plain.
  std::string got;
  b.Send("\x1bOB");
  ASSERT_TRUE(b.ReadUntil(got, "Entry002", 5));
  got += b.ReadFor(100);
  EXPECT_EQ(got.find("2026"), std::string::npos);

  // The terminal knows the mode (reset now): every frame is wrapped from then on.
  b.Send("\x1b[?2026;2$y");
  b.ReadFor(100);
  got.clear();
  b.Send("\x1bOB");
  ASSERT_TRUE(b.ReadUntil(got, "Entry003", 5));
  got += b.ReadFor(100);
  const std::size_t clockStart = got.find("\x1b[?2026h", 1);
  EXPECT_TRUE(Wrapped(got.substr(0, clockStart))) << "the key's frame";
}

TEST(SynchronizedUpdates, NeverAskedOfATerminalOutsideTheXtermFamily) {
  PtyBrowser b("linux");
  ASSERT_TRUE(b.Started());
  std::string first;
  ASSERT_TRUE(b.ReadUntil(first, "Entry016")) << first;
  first += b.ReadFor(200);
  b.Send("\x1b[B");
  first += b.ReadFor(300);
  EXPECT_EQ(first.find("2026"), std::string::npos);
}

}  // namespace
