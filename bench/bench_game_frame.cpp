// One full game frame mid-run (every component, physics, about 60 tiles in play), and the
// simulator's frames per second with the trace off. Heap allocations per frame are counted by
// replacing the global allocator.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <new>

#include "bench/process_world.h"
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
  // Well into the run: speed steps taken, every kind of diamond met, pools warm, tiles falling behind the ball.
  for (int i = 0; i < 60000; ++i) sim.Step();
  const auto& objects = sim.session().scene().objects();
  long before = bench::allocations.load();
  long frames = 0, allocatingFrames = 0, growingFrames = 0;
  for (auto _ : state) {
    long at = bench::allocations.load(std::memory_order_relaxed);
    size_t objectsAt = objects.size();
    sim.Step();
    bool allocated = bench::allocations.load(std::memory_order_relaxed) != at;
    // A tile pool that runs dry grows by ten tiles, as the path rules say: new objects, not a
    // steady frame.
    bool grew = objects.size() > objectsAt;
    allocatingFrames += allocated && !grew;
    growingFrames += grew;
    ++frames;
  }
  state.counters["allocs/frame"] = double(bench::allocations.load() - before) / double(frames);
  // Steady frames that allocated at all (a break effect is reused, a routine frame comes from a slab).
  state.counters["allocating%"] = 100.0 * double(allocatingFrames) / double(frames);
  state.counters["poolGrowthFrames"] = double(growingFrames);
  state.counters["tiles"] = double(objects.size());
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
