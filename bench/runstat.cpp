// runstat: runs a command several times and prints the best and the median
// wall time and the peak resident size of the child (getrusage ru_maxrss).
//
//   runstat RUNS PROGRAM [ARGS...]      (the child's standard output goes to /dev/null)
//
// Output: "best_ms=B median_ms=M maxrss_kib=K status=S".

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: runstat RUNS PROGRAM [ARGS...]\n");
    return 2;
  }
  int runs = std::max(1, std::atoi(argv[1]));
  std::vector<double> ms;
  long maxrss = 0;
  int lastStatus = 0;
  for (int r = 0; r < runs; ++r) {
    auto t0 = std::chrono::steady_clock::now();
    pid_t pid = ::fork();
    if (pid == 0) {
      int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, STDOUT_FILENO);
      ::execvp(argv[2], argv + 2);
      std::perror("runstat: exec");
      _exit(127);
    }
    int status = 0;
    rusage ru{};
    ::wait4(pid, &status, 0, &ru);
    auto t1 = std::chrono::steady_clock::now();
    ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    maxrss = std::max(maxrss, ru.ru_maxrss);
    lastStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  std::sort(ms.begin(), ms.end());
  std::printf("best_ms=%.2f median_ms=%.2f maxrss_kib=%ld status=%d\n", ms.front(),
              ms[ms.size() / 2], maxrss, lastStatus);
  return 0;
}
