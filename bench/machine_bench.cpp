// The freshness check of the machine's documents catalogue, as lor19 makes it
// at every start and on entering a machine topic: the recorded state of the
// sources read and each source stat'ed again (Check), and the choice between
// the machine-wide catalogue and a user's copy that the start makes (Choose).
//
// LOR_BENCH_MACHINE names the base of a catalogue built by lorcat machine;
// LOR_MACHINE_ROOT, when set, the fake machine it was built from.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "db/dos_machine.h"

namespace {

std::string Base() {
  const char* base = std::getenv("LOR_BENCH_MACHINE");
  return base ? base : "/var/cache/lor";
}

std::string Root() {
  const char* root = std::getenv("LOR_MACHINE_ROOT");
  return root ? root : "";
}

void BM_FreshnessCheck(benchmark::State& state) {
  const std::string base = Base(), root = Root();
  if (Dos::Machine::Check(base, root) != Dos::Machine::Freshness::kCurrent) {
    state.SkipWithError("the catalogue in LOR_BENCH_MACHINE is not current");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(Dos::Machine::Check(base, root));
}
BENCHMARK(BM_FreshnessCheck)->Unit(benchmark::kMicrosecond);

void BM_ChooseAtStart(benchmark::State& state) {
  const Dos::Machine::Places places{Base(), "/nonexistent/.cache/lor"};
  const std::string root = Root();
  for (auto _ : state) benchmark::DoNotOptimize(Dos::Machine::Choose(places, root));
}
BENCHMARK(BM_ChooseAtStart)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
