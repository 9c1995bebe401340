// What a leaderboard verification costs against playing the same run again in this process: the
// replayer kept running between runs (the server's way), a fresh replayer for every run, and the
// game binary started for every run (`switchback replay -`, the way runs were verified before).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "bench/process_world.h"
#include "replay/replay_format.h"
#include "replay/replay_player.h"
#include "server/replay_verifier.h"
#include "sim/simulator.h"

extern char** environ;

namespace {

constexpr int kFrames = 7200;  // a two-minute run

// The bot's two-minute run, recorded once for every benchmark here.
const std::string& RecordedRun() {
  static const std::string bytes = [] {
    sb::SimOptions o;
    o.seed = 7;
    o.clock = "2026-12-23T10:00:00";
    o.autoplay = o.play = true;
    o.frames = kFrames;
    auto dir = std::filesystem::temp_directory_path() / "switchback-bench-verifier";
    std::filesystem::remove_all(dir);
    o.dataDir = (dir / "data").string();
    o.recordFile = (dir / "run.replay").string();
    {
      sb::Simulator sim(o);
      std::FILE* sink = std::fopen("/dev/null", "w");
      sim.Run(sink);
      std::fclose(sink);
    }
    std::FILE* f = std::fopen(o.recordFile->c_str(), "rb");
    std::string text;
    char buffer[8192];
    for (size_t n; f && (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) text.append(buffer, n);
    if (f) std::fclose(f);
    return text;
  }();
  return bytes;
}

void BM_ReplayInProcess(benchmark::State& state) {
  sb::ReplayFormat::Decoded d = sb::ReplayFormat::Decode(RecordedRun());
  if (!d.replay) return state.SkipWithError(d.error.c_str());
  for (auto _ : state) {
    sb::ReplayPlayer player(*d.replay);
    player.Run();
    benchmark::DoNotOptimize(player.Outcome().score);
  }
  state.SetItemsProcessed(state.iterations() * kFrames);
}
BENCHMARK(BM_ReplayInProcess)->Unit(benchmark::kMillisecond)->UseRealTime();

// Argument: runs a replayer plays before a fresh one takes over.
void BM_VerifyInReplayer(benchmark::State& state) {
  sb::server::VerifierOptions o;
  o.runsPerProcess = static_cast<size_t>(state.range(0));
  sb::server::ReplayVerifier verifier(SWITCHBACK_REPLAYER, o);
  const std::string& run = RecordedRun();
  if (!verifier.Verify(run).matchesRecording) return state.SkipWithError("the re-play does not match");
  for (auto _ : state) benchmark::DoNotOptimize(verifier.Verify(run).score);
  state.SetItemsProcessed(state.iterations() * kFrames);
}
// Wall time: the work is done in another process.
BENCHMARK(BM_VerifyInReplayer)->ArgName("runs_per_process")->Arg(1000)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The game binary started for each run, fed the replay and read to its end.
bool ReplayInGameBinary(const std::string& run) {
  int in[2], out[2];
  if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  char program[] = SWITCHBACK_GAME, replay[] = "replay", stdinArg[] = "-";
  char* argv[] = {program, replay, stdinArg, nullptr};
  pid_t pid = 0;
  bool started = posix_spawn(&pid, program, &actions, nullptr, argv, environ) == 0;
  posix_spawn_file_actions_destroy(&actions);
  close(in[0]);
  close(out[1]);
  // The replay (tens of kilobytes) fits the pipe's buffer: written whole before reading.
  bool ok = started && write(in[1], run.data(), run.size()) == static_cast<ssize_t>(run.size());
  close(in[1]);
  std::string answer;
  char buffer[4096];
  for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) answer.append(buffer, static_cast<size_t>(n));
  close(out[0]);
  int status = 0;
  if (started) waitpid(pid, &status, 0);
  return ok && answer.find("\"matchesRecording\":true") != std::string::npos;
}

void BM_VerifyInGameBinaryPerRun(benchmark::State& state) {
  const std::string& run = RecordedRun();
  if (!ReplayInGameBinary(run)) return state.SkipWithError("the game binary did not re-play the run");
  for (auto _ : state) benchmark::DoNotOptimize(ReplayInGameBinary(run));
  state.SetItemsProcessed(state.iterations() * kFrames);
}
BENCHMARK(BM_VerifyInGameBinaryPerRun)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
BENCHMARK_MAIN();
