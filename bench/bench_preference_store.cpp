// One write of the preference store (a changed key written through to its file) with many keys:
// the write must stay linear in the size of the file.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "bench/process_world.h"
#include "engine/file_system.h"
#include "engine/log.h"
#include "engine/preference_store.h"

namespace {

void BM_PreferenceWrite(benchmark::State& state) {
  sb::Log::SetSink([](sb::LogLevel, std::string_view) {});
  const auto dir = std::filesystem::temp_directory_path() / "switchback-bench-prefs";
  std::filesystem::remove_all(dir);
  nlohmann::json document = {{"ints", nlohmann::json::object()}};
  for (int64_t i = 0; i < state.range(0); ++i) document["ints"]["key" + std::to_string(i)] = i;
  sb::files::WriteAtomic(dir / "prefs.json", document.dump());
  sb::PlayerPrefs::Open(dir / "prefs.json");
  int value = 0;
  for (auto _ : state) sb::PlayerPrefs::SetInt("HighestScore", ++value);
  sb::PlayerPrefs::Close();
  std::filesystem::remove_all(dir);
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_PreferenceWrite)->RangeMultiplier(10)->Range(100, 100'000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace

BENCHMARK_MAIN();
