// The entry database on a 65,000-entry file: FindEntry (time and file-layer
// calls per look-up); a whole change that adds at the front (opening for
// writing under the file's lock, AddEntry, and the close that flushes it to
// the medium), with the system calls per moved entry against the one read and
// one write per entry that the move needs; and a whole change that adds at
// the end, where nothing moves, so the lock and the flush are most of it. The
// counts come from FileSystem::systemCalls.
//
// The scratch file lives in LOR_BENCH_DIR (else /tmp): the flush costs what
// that file system makes it cost, nothing on a tmpfs.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "db/dos.h"
#include "db/filesys2.h"
#include "db/lorlib.h"

namespace {

constexpr std::uint32_t kCount = 65000;

// A scratch drive C: holding big.lor, removed at exit.
struct Scratch {
  Scratch() {
    const char* base = std::getenv("LOR_BENCH_DIR");
    std::string tmpl = std::string(base && *base ? base : "/tmp") + "/lor-dbbench.XXXXXX";
    dir = ::mkdtemp(tmpl.data());
  }
  ~Scratch() { std::filesystem::remove_all(dir); }
  std::string dir;
};

Scratch& Drive() {
  static Scratch s;
  return s;
}

// Names "N00000".."N64999" step 2 apart in value ("N00000", "N00002", ...), so
// every other name is missing and both outcomes of a look-up can be asked.
std::string NameOf(std::uint32_t i) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "N%06u", 2 * i);
  return buf;
}

// The file image of the database, built once: count, then the entries.
const std::string& Image() {
  static const std::string image = [] {
    std::string bytes(LorLib::kHeaderSize + std::size_t{LorLib::kEntrySize} * kCount, '\0');
    PasFun::LeU32 count;
    count.Set(kCount);
    std::memcpy(bytes.data(), &count, sizeof count);
    for (std::uint32_t i = 0; i < kCount; ++i) {
      LorLib::Entry e{};
      e.name.Assign(NameOf(i));
      e.description.Assign("An entry of the benchmark database");
      const std::string file = "PAGES\\" + NameOf(i) + ".TXT";
      e.file.Assign(file);
      e.SetType(LorLib::kLorPage);
      std::memcpy(bytes.data() + LorLib::EntryOffset(i + 1), &e, sizeof e);
    }
    return bytes;
  }();
  return image;
}

void WriteImage() {
  std::ofstream out(Drive().dir + "/big.lor", std::ios::binary | std::ios::trunc);
  out.write(Image().data(), static_cast<std::streamsize>(Image().size()));
}

struct Db {
  Db() : host(Drive().dir, "lor19", {}, {}), fs(host), db(fs, host) {}
  Dos::Host host;
  FileSys2::FileSystem fs;
  LorLib::Database db;
};

void BM_FindEntry(benchmark::State& state) {
  WriteImage();
  Db d;
  LorLib::DatabaseFile f;
  d.db.Open(f, "C:\\big.lor", LorLib::OpenMode::kRead);
  if (f.result != FileSys2::fileOk || f.count != kCount) {
    state.SkipWithError("the database did not open");
    return;
  }
  std::uint32_t i = 0;
  std::uint64_t calls0 = d.fs.systemCalls;
  std::uint64_t found = 0, n = 0;
  for (auto _ : state) {
    // Present and missing names in turn, spread over the whole file.
    i = (i + 7919) % kCount;
    LorLib::Entry key{};
    std::string name = NameOf(i);
    if (++n % 2) name.back() = '1';  // between two stored names
    key.name.Assign(name);
    const LorLib::EntryPlace place = d.db.FindEntry(f, key);
    benchmark::DoNotOptimize(place);
    found += place.found;
  }
  double lookups = static_cast<double>(state.iterations());
  state.counters["calls/lookup"] = static_cast<double>(d.fs.systemCalls - calls0) / lookups;
  state.counters["found"] = static_cast<double>(found) / lookups;
  d.fs.CloseFile(f);
}
BENCHMARK(BM_FindEntry);

double MicrosecondsSince(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t).count();
}

// The open (with the lock) and the close (with the flush) of a change, as
// text: counters would print small and large values with unit letters.
std::string SplitLabel(double openUs, double closeUs) {
  char text[96];
  std::snprintf(text, sizeof text, "open+lock %.1f us, close+flush %.1f us", openUs, closeUs);
  return text;
}

void BM_AddEntryAtFront(benchmark::State& state) {
  std::uint64_t calls = 0;
  double lockUs = 0, flushUs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    WriteImage();
    Db d;
    LorLib::DatabaseFile f;
    LorLib::Entry first{};
    first.name.Assign("A-first");  // sorts before every "N..." name
    first.SetType(LorLib::kLorPage);
    state.ResumeTiming();
    // The whole change: open for writing under the lock, add, close and flush.
    auto t = std::chrono::steady_clock::now();
    d.db.Open(f, "C:\\big.lor", LorLib::OpenMode::kChange);
    lockUs += MicrosecondsSince(t);
    std::uint64_t before = d.fs.systemCalls;
    bool added = d.db.AddEntry(f, first) == LorLib::ChangeResult::kDone;
    calls += d.fs.systemCalls - before;
    t = std::chrono::steady_clock::now();
    d.fs.CloseFile(f);
    flushUs += MicrosecondsSince(t);
    if (!added || f.count != kCount + 1 || f.result != FileSys2::fileOk) {
      state.SkipWithError("the entry was not added");
      return;
    }
  }
  double adds = static_cast<double>(state.iterations());
  double perAdd = static_cast<double>(calls) / adds;
  state.counters["calls/add"] = perAdd;
  state.counters["calls/moved"] = perAdd / kCount;
  state.counters["vs_design"] = perAdd / (2.0 * kCount);  // 1 read + 1 write per moved entry
  state.SetLabel(SplitLabel(lockUs / adds, flushUs / adds));
}
BENCHMARK(BM_AddEntryAtFront)->Unit(benchmark::kMillisecond)->Iterations(5);

// The floor of an add at the front: the same change made by hand in a few
// large reads and writes (1 MiB blocks, from the end down) under the same
// lock and flush, what the block moves of AddEntry are measured against.
void BM_AddAtFrontFloor(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    WriteImage();
    Db d;
    LorLib::DatabaseFile f;
    LorLib::Entry first{};
    first.name.Assign("A-first");
    first.SetType(LorLib::kLorPage);
    state.ResumeTiming();
    d.db.Open(f, "C:\\big.lor", LorLib::OpenMode::kChange);
    const int fd = f.desc->handle;
    constexpr std::size_t kChunk = 1 << 20;
    std::vector<char> buffer(kChunk);
    std::size_t end = LorLib::kHeaderSize + std::size_t{kCount} * LorLib::kEntrySize;
    bool ok = true;
    while (ok && end > LorLib::kHeaderSize) {
      const std::size_t n = std::min(kChunk, end - LorLib::kHeaderSize);
      const std::size_t from = end - n;
      ok = ::pread(fd, buffer.data(), n, static_cast<off_t>(from)) == static_cast<ssize_t>(n) &&
           ::pwrite(fd, buffer.data(), n, static_cast<off_t>(from + LorLib::kEntrySize)) ==
               static_cast<ssize_t>(n);
      end = from;
    }
    PasFun::LeU32 count;
    count.Set(kCount + 1);
    ok = ok && ::pwrite(fd, &first, sizeof first, LorLib::kHeaderSize) == sizeof first &&
         ::pwrite(fd, &count, sizeof count, 0) == sizeof count;
    f.desc->written = true;
    d.fs.CloseFile(f);
    if (!ok || f.result != FileSys2::fileOk) {
      state.SkipWithError("the floor's writes failed");
      return;
    }
  }
}
BENCHMARK(BM_AddAtFrontFloor)->Unit(benchmark::kMillisecond)->Iterations(5);

// One change after another at the end of the database: each opens for
// writing and takes the lock, appends (a look-up and two writes), and closes,
// which flushes. The open and the close are timed apart.
void BM_ChangeAtTheEnd(benchmark::State& state) {
  WriteImage();
  Db d;
  std::uint32_t n = 0;
  double lockUs = 0, flushUs = 0;
  for (auto _ : state) {
    LorLib::Entry last{};
    char name[16];
    std::snprintf(name, sizeof name, "Z%08u", n++);  // after every "N..." and the one before
    last.name.Assign(name);
    last.SetType(LorLib::kLorPage);
    LorLib::DatabaseFile f;
    auto t = std::chrono::steady_clock::now();
    d.db.Open(f, "C:\\big.lor", LorLib::OpenMode::kChange);
    lockUs += MicrosecondsSince(t);
    bool added = d.db.AddEntry(f, last) == LorLib::ChangeResult::kDone;
    t = std::chrono::steady_clock::now();
    d.fs.CloseFile(f);
    flushUs += MicrosecondsSince(t);
    if (!added || f.result != FileSys2::fileOk) {
      state.SkipWithError("the entry was not added");
      return;
    }
  }
  double changes = static_cast<double>(state.iterations());
  state.SetLabel(SplitLabel(lockUs / changes, flushUs / changes));
}
BENCHMARK(BM_ChangeAtTheEnd)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
