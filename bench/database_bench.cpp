// The entry database on a 65,000-entry file: FindEntry (time and file-layer
// calls per look-up) and AddEntry at the front (time, and system calls per
// moved entry against the one read and one write per entry that the move
// needs). The counts come from FileSystem::systemCalls.

#include <benchmark/benchmark.h>
#include <unistd.h>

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
    char tmpl[] = "/tmp/lor-dbbench.XXXXXX";
    dir = ::mkdtemp(tmpl);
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
  FileSys2::FileRec f;
  d.db.OpenDatabase(f, "C:\\big.lor", false, false);
  if (f.result != FileSys2::fileOk || d.db.entryCount != kCount) {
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
    bool hit = false;
    benchmark::DoNotOptimize(d.db.FindEntry(f, key, hit));
    found += hit;
  }
  double lookups = static_cast<double>(state.iterations());
  state.counters["calls/lookup"] = static_cast<double>(d.fs.systemCalls - calls0) / lookups;
  state.counters["found"] = static_cast<double>(found) / lookups;
  d.fs.CloseFile(f);
}
BENCHMARK(BM_FindEntry);

void BM_AddEntryAtFront(benchmark::State& state) {
  std::uint64_t calls = 0;
  for (auto _ : state) {
    state.PauseTiming();
    WriteImage();
    Db d;
    FileSys2::FileRec f;
    d.db.OpenDatabase(f, "C:\\big.lor", true, false);
    LorLib::Entry first{};
    first.name.Assign("A-first");  // sorts before every "N..." name
    first.SetType(LorLib::kLorPage);
    std::uint64_t before = d.fs.systemCalls;
    state.ResumeTiming();
    bool added = d.db.AddEntry(f, first);
    state.PauseTiming();
    calls += d.fs.systemCalls - before;
    if (!added || d.db.entryCount != kCount + 1) {
      state.SkipWithError("the entry was not added");
      return;
    }
    d.fs.CloseFile(f);
    state.ResumeTiming();
  }
  double adds = static_cast<double>(state.iterations());
  double perAdd = static_cast<double>(calls) / adds;
  state.counters["calls/add"] = perAdd;
  state.counters["calls/moved"] = perAdd / kCount;
  state.counters["vs_design"] = perAdd / (2.0 * kCount);  // 1 read + 1 write per moved entry
}
BENCHMARK(BM_AddEntryAtFront)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
