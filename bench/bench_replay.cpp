// What recording costs a frame (time and heap allocations, against the same frame unrecorded in
// bench_game_frame), and how fast a recorded two-minute run is played again headless.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "bench/process_world.h"
#include "replay/replay_format.h"
#include "replay/replay_player.h"
#include "sim/simulator.h"

#include "bench/alloc_counter.h"

namespace {

sb::SimOptions RecordedOptions(const char* folder) {
  sb::SimOptions o;
  o.seed = 7;
  o.clock = "2026-12-23T10:00:00";
  o.autoplay = o.play = true;
  o.frames = 1'000'000'000;
  auto dir = std::filesystem::temp_directory_path() / folder;
  std::filesystem::remove_all(dir);
  o.dataDir = (dir / "data").string();
  o.recordFile = (dir / "run.replay").string();
  return o;
}

void BM_RecordedGameFrameMidRun(benchmark::State& state) {
  sb::Simulator sim(RecordedOptions("switchback-bench-record"));
  // As far into the run as the unrecorded frame benchmark goes.
  for (int i = 0; i < 60000; ++i) sim.Step();
  bench::CountFrameAllocations(state, [&] { sim.Step(); });
}
BENCHMARK(BM_RecordedGameFrameMidRun)->Unit(benchmark::kMicrosecond);

// Arg 1: the run keyed to a player's key, as the window and `sim --signed` play (the salt only
// changes how each reseed spreads its seed).
void BM_ReplayTwoMinuteRun(benchmark::State& state) {
  sb::SimOptions o = RecordedOptions("switchback-bench-replay");
  o.frames = 7200;
  if (state.range(0)) o.playerKey = std::string(32, '\x42');
  {
    sb::Simulator sim(o);
    std::FILE* sink = std::fopen("/dev/null", "w");
    sim.Run(sink);
    std::fclose(sink);
  }
  sb::ReplayFormat::Decoded d = sb::ReplayFormat::ReadFile(*o.recordFile);
  if (!d.replay) {
    state.SkipWithError(d.error.c_str());
    return;
  }
  for (auto _ : state) {
    sb::ReplayPlayer player(*d.replay);
    player.Run();
    benchmark::DoNotOptimize(player.Outcome().score);
  }
  state.SetItemsProcessed(state.iterations() * 7200);
}
BENCHMARK(BM_ReplayTwoMinuteRun)->ArgName("keyed")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
