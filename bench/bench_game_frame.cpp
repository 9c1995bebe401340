// One full game frame mid-run (every component, physics, about 60 tiles in play), and the
// simulator's frames per second with the trace off. Heap allocations per frame are counted by
// replacing the global allocator.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <new>

#include "gameplay/tile_manager.h"
#include "sim/simulator.h"

#include "bench/alloc_counter.h"

namespace {

sb::SimOptions MidRunOptions() {
  sb::SimOptions o;
  o.seed = 7;
  o.clock = "2026-12-23T10:00:00";
  o.autoplay = o.play = true;
  o.frames = 1'000'000'000;
  auto dir = std::filesystem::temp_directory_path() / "switchback-bench";
  std::filesystem::remove_all(dir);
  o.dataDir = dir.string();
  return o;
}

void BM_GameFrameMidRun(benchmark::State& state) {
  sb::Simulator sim(MidRunOptions());
  // Well into the run: speed steps taken, pools warm, tiles falling behind the ball.
  for (int i = 0; i < 6000; ++i) sim.Step();
  // Frames that allocate at all: those in which a diamond broke and its effect was cloned.
  bench::CountFrameAllocations(state, [&] { sim.Step(); });
  state.counters["tiles"] = double(sim.session().scene().objects().size());
}
BENCHMARK(BM_GameFrameMidRun)->Unit(benchmark::kMicrosecond);

void BM_SimulatorFramesPerSecond(benchmark::State& state) {
  for (auto _ : state) {
    sb::Simulator sim(MidRunOptions());
    for (int i = 0; i < 20000; ++i) sim.Step();
    benchmark::DoNotOptimize(sim.frame());
  }
  state.SetItemsProcessed(state.iterations() * 20000);
}
BENCHMARK(BM_SimulatorFramesPerSecond)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
