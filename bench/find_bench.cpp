// The find box's work for one keystroke over a catalogue of the size of a
// machine's manual pages (make_catalogue --manuals; its directory in
// LOR_BENCH_CATALOGUE): the walk of every database below the root for the
// text typed so far, then the reading of the first page of results and of
// the highlighted result's topic path, as the box does before its frame goes
// out: a keystroke that walks afresh, and one that extends the text of a
// finished walk and narrows its results. The figure is the time per
// keystroke. Counters: the results kept and the system calls of the file
// layer.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <iostream>
#include <string>

#include "browser/find.h"
#include "core/app.h"
#include "core/settings.h"
#include "db/dos.h"
#include "tui/console.h"
#include "tui/memory_backend.h"

namespace {

struct Program {
  explicit Program(const std::string& dir) : host(dir, "lor19", {}, {}), app(con, host) {
    Lor19::LoadSettings(app);
  }
  Tui::MemoryBackend backend;
  Tui::Console con{backend};
  Dos::Host host;
  Lor19::App app;
};

std::string CatalogueDir() {
  const char* dir = std::getenv("LOR_BENCH_CATALOGUE");
  if (!dir || !*dir) {
    std::cerr << "find_bench: set LOR_BENCH_CATALOGUE to a make_catalogue --manuals directory\n";
    std::exit(2);
  }
  return dir;
}

Program& TheProgram() {
  static Program p(CatalogueDir());
  return p;
}

// The first page of results and the highlighted one's topic path, as the box
// reads them before its frame goes out.
std::uint32_t ReadFirstPage(Browser::Finder& finder) {
  const std::uint32_t results = finder.Count();
  LorLib::Entry entry;
  for (std::uint32_t n = 1; n <= results && n <= 16; ++n) finder.Read(finder.Place(n), entry);
  if (results > 0) benchmark::DoNotOptimize(finder.PathOf(finder.Place(1)));
  return results;
}

void WalkToTheEnd(Browser::Finder& finder, const char* text) {
  finder.Start(text);
  while (!finder.Step(2048)) {
  }
}

// A keystroke that walks afresh (a text that does not hold the last one).
void BM_FindKeystroke(benchmark::State& state, const char* text) {
  Program& p = TheProgram();
  std::uint32_t results = 0;
  std::uint64_t calls = 0;
  for (auto _ : state) {
    Browser::Finder finder(p.app);
    const std::uint64_t before = p.app.fs.systemCalls;
    WalkToTheEnd(finder, text);
    results = ReadFirstPage(finder);
    calls += p.app.fs.systemCalls - before;
  }
  state.counters["results"] = results;
  state.counters["calls"] = static_cast<double>(calls) / static_cast<double>(state.iterations());
}

// A keystroke that extends the text of a finished walk: its results narrowed.
void BM_FindExtends(benchmark::State& state, const char* from, const char* to) {
  Program& p = TheProgram();
  Browser::Finder finder(p.app);
  std::uint32_t results = 0;
  for (auto _ : state) {
    state.PauseTiming();
    WalkToTheEnd(finder, "no such text at all");  // a finished walk with no results
    WalkToTheEnd(finder, from);
    state.ResumeTiming();
    WalkToTheEnd(finder, to);
    results = ReadFirstPage(finder);
  }
  state.counters["results"] = results;
}

}  // namespace

// "/" opens the box with every entry; then four letters, each walked afresh;
// a text that leaves one page; and each letter typed after the one before.
BENCHMARK_CAPTURE(BM_FindKeystroke, open, "")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FindKeystroke, p, "p")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FindKeystroke, pr, "pr")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FindKeystroke, pri, "pri")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FindKeystroke, prin, "prin")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FindKeystroke, xylo, "xylo")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FindExtends, p_pr, "p", "pr")->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK_CAPTURE(BM_FindExtends, pr_pri, "pr", "pri")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);
BENCHMARK_CAPTURE(BM_FindExtends, pri_prin, "pri", "prin")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);
// Over the generated search catalogues about one Name in a hundred holds
// "zebra": a walk that keeps every match, even over 1,000,000 entries.
BENCHMARK_CAPTURE(BM_FindKeystroke, zebra, "zebra")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FindExtends, zebra_zebra1, "zebra", "zebra1")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);
BENCHMARK_CAPTURE(BM_FindExtends, zebra1_zebra12, "zebra1", "zebra12")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

BENCHMARK_MAIN();
