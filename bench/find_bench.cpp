// The find box's work for one keystroke over a catalogue of the size of a
// machine's manual pages (make_catalogue --manuals; its directory in
// LOR_BENCH_CATALOGUE): the walk of every database below the root for the
// text typed so far, then the reading of the first page of results and of
// the highlighted result's topic path, as the box does before its frame goes
// out. Each keystroke starts a new walk; the figure is the time per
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

void BM_FindKeystroke(benchmark::State& state, const char* text) {
  Program& p = TheProgram();
  Browser::Finder finder(p.app);
  std::uint32_t results = 0;
  const std::uint64_t callsBefore = p.app.fs.systemCalls;
  for (auto _ : state) {
    finder.Start(text);
    while (!finder.Step(2048)) {
    }
    results = finder.Count();
    LorLib::Entry entry;
    for (std::uint32_t n = 1; n <= results && n <= 16; ++n) finder.Read(finder.Place(n), entry);
    if (results > 0) benchmark::DoNotOptimize(finder.PathOf(finder.Place(1)));
  }
  state.counters["results"] = results;
  state.counters["calls"] = static_cast<double>(p.app.fs.systemCalls - callsBefore) /
                            static_cast<double>(state.iterations());
}

}  // namespace

// "/" opens the box with every entry; then four letters, each a new walk; and
// a text that leaves one page.
BENCHMARK_CAPTURE(BM_FindKeystroke, open, "")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FindKeystroke, p, "p")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FindKeystroke, pr, "pr")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FindKeystroke, pri, "pri")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FindKeystroke, prin, "prin")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FindKeystroke, xylo, "xylo")->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
