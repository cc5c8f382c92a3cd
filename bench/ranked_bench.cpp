// The ranked find box's work for one keystroke over this machine's whole
// catalogue (the user's catalogue in LOR_BENCH_CATALOGUE, its index made by
// lorcat index in XDG_CACHE_HOME, the machine's documents with their index
// made by lorcat machine in LOR_MACHINE_CACHE): the index asked for the text typed so far, then
// the first page of results read from their databases, the highlighted
// result's topic path and, for a match in the text, its matching line, as
// the box does before its frame goes out. Counter: the results.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <iostream>
#include <string>

#include "browser/ranked.h"
#include "core/app.h"
#include "core/settings.h"
#include "db/dos.h"
#include "db/dos_machine.h"
#include "tui/console.h"
#include "tui/memory_backend.h"

namespace {

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  if (!value || !*value) {
    std::cerr << "ranked_bench: set " << name
              << " (LOR_BENCH_CATALOGUE: a catalogue; XDG_CACHE_HOME: its index's cache)\n";
    std::exit(2);
  }
  return value;
}

struct Program {
  Program()
      : host(Env("LOR_BENCH_CATALOGUE"), "lor19", {},
             {{"XDG_CACHE_HOME", Env("XDG_CACHE_HOME")},
              {"LOR_MACHINE_CACHE", Env("LOR_MACHINE_CACHE")}}),
        app(con, host) {
    Dos::Machine::UseCatalogueInPlace(host);
    Lor19::LoadSettings(app);
    index = Browser::OpenCatalogueIndex(app, false);
    if (!index.index) {
      std::cerr << "ranked_bench: no index ready (run lorcat index first)\n";
      std::exit(2);
    }
  }
  Tui::MemoryBackend backend;
  Tui::Console con{backend};
  Dos::Host host;
  Lor19::App app;
  Browser::CatalogueIndex index;
};

Program& TheProgram() {
  static Program p;
  return p;
}

void BM_RankedKeystroke(benchmark::State& state, const char* text) {
  Program& p = TheProgram();
  Browser::RankedFind find(p.app, p.index);
  std::uint32_t results = 0;
  for (auto _ : state) {
    find.Start(text, "");
    results = find.Count();
    LorLib::Entry entry;
    for (std::uint32_t n = 1; n <= results && n <= 16; ++n) find.Read(n, entry);
    if (results > 0) {
      benchmark::DoNotOptimize(Browser::KeyPath(p.app, find.Hit(1).key));
      benchmark::DoNotOptimize(find.MatchLine(1));
    }
  }
  state.counters["results"] = results;
}

}  // namespace

BENCHMARK_CAPTURE(BM_RankedKeystroke, printf, "printf")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RankedKeystroke, sock_conn, "sock conn")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RankedKeystroke, SO_REUSEADDR, "SO_REUSEADDR")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RankedKeystroke, s, "s")->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
