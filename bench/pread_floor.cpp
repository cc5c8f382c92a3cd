// pread_floor: the least a walk over a catalogue's databases can cost when it
// reads one record per read call, as the file layer does: every database file
// under DIR opened, its count read, and each of its records read with one
// pread of 122 bytes. Prints the best of five passes.
//
//   pread_floor DIR      ->  "pread floor: R records in D databases, best B ms"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: pread_floor DIR\n");
    return 2;
  }
  std::vector<std::string> files;
  if (DIR* d = ::opendir(argv[1])) {
    while (const dirent* e = ::readdir(d)) {
      std::string n = e->d_name;
      if (n.size() > 4 && n.compare(n.size() - 4, 4, ".lor") == 0) {
        files.push_back(std::string(argv[1]) + "/" + n);
      }
    }
    ::closedir(d);
  }
  double best = 1e9;
  std::uint64_t records = 0;
  for (int pass = 0; pass < 5; ++pass) {
    records = 0;
    auto t0 = std::chrono::steady_clock::now();
    for (const std::string& f : files) {
      int fd = ::open(f.c_str(), O_RDONLY | O_CLOEXEC);
      if (fd < 0) continue;
      std::uint32_t count = 0;
      if (::pread(fd, &count, sizeof count, 0) != sizeof count) count = 0;
      char record[122];
      for (std::uint32_t i = 0; i < count; ++i) {
        if (::pread(fd, record, sizeof record, 4 + 122 * static_cast<off_t>(i)) <= 0) break;
        ++records;
      }
      ::close(fd);
    }
    std::chrono::duration<double, std::milli> ms = std::chrono::steady_clock::now() - t0;
    best = std::min(best, ms.count());
  }
  std::printf("pread floor: %llu records in %zu databases, best %.1f ms\n",
              static_cast<unsigned long long>(records), files.size(), best);
  return 0;
}
