// ptyrun: runs a full-screen program on a pseudo-terminal of 80 x 25 and
// measures what it sends to the terminal, step by step.
//
//   ptyrun [-v] [-q QUIET_MS] [-s COLSxROWS] STEP... -- PROGRAM [ARGS...]
//
// -s starts the pseudo-terminal at another size than 80 x 25. -v shows the
// first 80 bytes of each chunk; with PTYRUN_FULL set in the environment, all.
//
// Steps, in order:
//   frame          waits for the start-up output to end (QUIET_MS without a
//                  byte, default 250): prints the time from the start to the
//                  last byte of the first frame and its bytes, and the time to
//                  the end of the first burst (frame=, as for a key)
//   key:NAME:BYTES sends BYTES (\e \r \n \xHH escapes), waits for the answer
//                  to end, prints its bytes, the time to its last byte (ms),
//                  and the time to the end of its first burst (frame: the
//                  bytes up to the first pause of 3 ms, the key's own frame
//                  even when a clock tick follows within the quiet time)
//   resize:COLSxROWS  sets the window size (the program gets SIGWINCH), waits
//                  up to 2 s for the repaint to start, prints its bytes
//   rss            prints the program's peak resident size (VmHWM) so far
//   idle:SECONDS   reads what comes for SECONDS and prints how often the
//                  program went to sleep meanwhile (voluntary context switches)
//   quit:BYTES     sends BYTES and waits up to 3 s for the program to end
// Output: one line per step, "NAME bytes=N ms=T [frame=T]", "rss kib=N" or
// "idle wakeups=N seconds=S".

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

std::string Unescape(const std::string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\\' || i + 1 >= s.size()) {
      out += s[i];
      continue;
    }
    char c = s[++i];
    if (c == 'e')
      out += '\x1b';
    else if (c == 'r')
      out += '\r';
    else if (c == 'n')
      out += '\n';
    else if (c == 'x' && i + 2 < s.size() + 1) {
      out += static_cast<char>(std::strtol(s.substr(i + 1, 2).c_str(), nullptr, 16));
      i += 2;
    } else
      out += c;
  }
  return out;
}

struct Session {
  int master = -1;
  pid_t pid = -1;
  int quietMs = 250;
  bool ended = false;
  bool verbose = false;  // -v: every chunk's time and size on standard error
  Clock::time_point start;

  // Reads until quietMs pass without a byte (firstMs before the first one; or
  // the program ends, or 5 s); returns the bytes and the time of the last one,
  // and in burstEnd the time of the last byte before the first pause of 3 ms.
  std::size_t Drain(Clock::time_point& last, int firstMs = 0,
                    Clock::time_point* burstEnd = nullptr) {
    std::size_t bytes = 0;
    bool burstOver = false;
    char buf[65536];
    Clock::time_point limit = Clock::now() + std::chrono::seconds(5);
    while (Clock::now() < limit) {
      pollfd p{master, POLLIN, 0};
      int r = ::poll(&p, 1, bytes == 0 && firstMs > quietMs ? firstMs : quietMs);
      if (r == 0) break;
      if (r < 0) continue;
      ssize_t n = ::read(master, buf, sizeof buf);
      if (n <= 0) {
        ended = true;
        break;
      }
      Clock::time_point now = Clock::now();
      if (bytes > 0 && now - last > std::chrono::milliseconds(3)) burstOver = true;
      bytes += static_cast<std::size_t>(n);
      last = now;
      if (burstEnd != nullptr && !burstOver) *burstEnd = now;
      if (verbose) {
        std::string shown;
        for (ssize_t k = 0; k < n && k < (std::getenv("PTYRUN_FULL") ? n : 80); ++k) {
          unsigned char c = static_cast<unsigned char>(buf[k]);
          if (c == 0x1b)
            shown += "\\e";
          else if (c >= 32 && c < 127)
            shown += static_cast<char>(c);
          else
            shown += '.';
        }
        std::fprintf(stderr, "  %.1f ms: %zd bytes %s\n", Ms(last - start), n, shown.c_str());
      }
    }
    return bytes;
  }
};

// How often the process has gone to sleep of its own accord.
long Sleeps(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("voluntary_ctxt_switches:", 0) == 0)
      return std::strtol(line.c_str() + 24, nullptr, 10);
  }
  return -1;
}

long PeakKib(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  }
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  Session s;
  std::vector<std::string> steps;
  unsigned cols = 80, rows = 25;
  int i = 1;
  for (; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
    if (std::strcmp(argv[i], "-q") == 0 && i + 1 < argc) {
      s.quietMs = std::atoi(argv[++i]);
    } else if (std::strcmp(argv[i], "-s") == 0 && i + 1 < argc) {
      std::sscanf(argv[++i], "%ux%u", &cols, &rows);
    } else if (std::strcmp(argv[i], "-v") == 0) {
      s.verbose = true;
    } else {
      steps.emplace_back(argv[i]);
    }
  }
  if (i + 1 >= argc) {
    std::fprintf(stderr, "usage: ptyrun [-q MS] [-s COLSxROWS] STEP... -- PROGRAM [ARGS...]\n");
    return 2;
  }
  char** program = argv + i + 1;

  winsize ws{};
  ws.ws_col = static_cast<unsigned short>(cols);
  ws.ws_row = static_cast<unsigned short>(rows);
  Clock::time_point start = Clock::now();
  s.start = start;
  s.pid = ::forkpty(&s.master, nullptr, nullptr, &ws);
  if (s.pid < 0) {
    std::perror("ptyrun: forkpty");
    return 1;
  }
  if (s.pid == 0) {
    ::execvp(program[0], program);
    std::perror("ptyrun: exec");
    _exit(127);
  }

  int status = 0;
  for (const std::string& step : steps) {
    Clock::time_point last = Clock::now();
    if (step == "frame") {
      last = start;
      Clock::time_point burst = start;
      std::size_t bytes = s.Drain(last, 0, &burst);
      std::printf("frame bytes=%zu ms=%.1f frame=%.2f\n", bytes, Ms(last - start),
                  Ms(burst - start));
    } else if (step.rfind("key:", 0) == 0) {
      std::size_t colon = step.find(':', 4);
      std::string name = step.substr(4, colon - 4);
      std::string bytes = Unescape(colon == std::string::npos ? "" : step.substr(colon + 1));
      Clock::time_point sent = Clock::now();
      if (::write(s.master, bytes.data(), bytes.size()) < 0) std::perror("ptyrun: write");
      last = sent;
      Clock::time_point burst = sent;
      std::size_t got = s.Drain(last, 0, &burst);
      std::printf("%s bytes=%zu ms=%.1f frame=%.2f\n", name.c_str(), got, Ms(last - sent),
                  Ms(burst - sent));
    } else if (step.rfind("resize:", 0) == 0) {
      unsigned cols = 80, rows = 25;
      std::sscanf(step.c_str() + 7, "%ux%u", &cols, &rows);
      ws.ws_col = static_cast<unsigned short>(cols);
      ws.ws_row = static_cast<unsigned short>(rows);
      Clock::time_point sent = Clock::now();
      ::ioctl(s.master, TIOCSWINSZ, &ws);
      last = sent;
      std::size_t got = s.Drain(last, 2000);  // a program may wait for the size to settle
      std::printf("resize bytes=%zu ms=%.1f\n", got, Ms(last - sent));
    } else if (step == "rss") {
      std::printf("rss kib=%ld\n", PeakKib(s.pid));
    } else if (step.rfind("idle:", 0) == 0) {
      double seconds = std::atof(step.c_str() + 5);
      long before = Sleeps(s.pid);
      Clock::time_point end =
          Clock::now() + std::chrono::milliseconds(static_cast<long>(seconds * 1000));
      while (Clock::now() < end) {
        char buf[65536];
        pollfd p{s.master, POLLIN, 0};
        auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
        if (::poll(&p, 1, static_cast<int>(std::max<long>(1, left))) > 0 &&
            ::read(s.master, buf, sizeof buf) <= 0)
          break;
      }
      std::printf("idle wakeups=%ld seconds=%.1f\n", Sleeps(s.pid) - before, seconds);
    } else if (step.rfind("quit:", 0) == 0) {
      std::string bytes = Unescape(step.substr(5));
      if (::write(s.master, bytes.data(), bytes.size()) < 0) std::perror("ptyrun: write");
      Clock::time_point limit = Clock::now() + std::chrono::seconds(3);
      while (Clock::now() < limit && ::waitpid(s.pid, &status, WNOHANG) == 0) s.Drain(last);
    } else {
      std::fprintf(stderr, "ptyrun: unknown step %s\n", step.c_str());
    }
    std::fflush(stdout);
  }
  if (::waitpid(s.pid, &status, WNOHANG) == 0) {
    ::kill(s.pid, SIGTERM);
    ::waitpid(s.pid, &status, 0);
    std::printf("killed\n");
  }
  return 0;
}
