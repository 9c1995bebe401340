#include "sim/sim_batch.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <system_error>

#include "engine/data_folders.h"
#include "engine/file_system.h"
#include "engine/world.h"
#include "sim/job_pool.h"
#include "sim/simulator.h"

namespace sb {
namespace fs = std::filesystem;

namespace {

// Where each game's data and cache folders seem to be: they live in its World's memory only, as a
// re-play's do, so a batch makes no folders and waits on no disk.
const fs::path kMemoryRoot = "/nonexistent/switchback-batch";

// The data folder as the batch found it (every regular file, by its path inside the folder); every
// game starts from these. Nothing, when a file cannot be read; empty on a first launch.
std::optional<std::map<fs::path, std::string>> Snapshot(const fs::path& from) {
  std::map<fs::path, std::string> found;
  std::error_code ec;
  if (!fs::is_directory(from, ec)) return found;
  for (auto it = fs::recursive_directory_iterator(from, ec); !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    std::error_code entryEc;
    if (!it->is_regular_file(entryEc)) continue;
    std::optional<std::string> bytes = files::ReadAll(it->path());
    if (!bytes) return std::nullopt;
    found[it->path().lexically_relative(from)] = std::move(*bytes);
  }
  if (ec) return std::nullopt;
  return found;
}

// Nearest rank: the smallest value with at least p of the values at or below it.
double Rank(const std::vector<double>& sorted, double p) {
  size_t rank = static_cast<size_t>(std::ceil(p * static_cast<double>(sorted.size())));
  return sorted[std::clamp<size_t>(rank, 1, sorted.size()) - 1];
}

nlohmann::ordered_json Spread(std::vector<double> values) {
  nlohmann::ordered_json j;
  if (values.empty()) return j;
  std::sort(values.begin(), values.end());
  j["min"] = values.front();
  j["median"] = Rank(values, 0.5);
  j["p90"] = Rank(values, 0.9);
  j["max"] = values.back();
  return j;
}

// Every game of a batch starts at one wall clock (the batch's start unless --clock names one),
// so the path each seed lays does not depend on when its turn on a thread came.
std::string LocalClockNow() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
  return text;
}

}  // namespace

SimBatch::SimBatch(SimOptions options) : options_(std::move(options)) {
  if (!options_.clock) options_.clock = LocalClockNow();
}

std::string SimBatch::PlayOne(size_t k, const std::map<fs::path, std::string>& snapshot) const {
  World world;
  WorldScope playing(world);
  files::KeepInMemory(kMemoryRoot);
  for (const auto& [name, bytes] : snapshot) files::WriteAtomic(kMemoryRoot / "data" / name, bytes);
  SimOptions one = options_;
  one.seed = options_.seed.value_or(1) + static_cast<int32_t>(k);
  one.dataDir = (kMemoryRoot / "data").string();
  one.cacheDir = (kMemoryRoot / "cache").string();
  Simulator sim(one, &world);
  while (!sim.Finished()) sim.Step();
  return sim.Summary();
}

int SimBatch::Run(std::FILE* out) {
  const fs::path source = options_.dataDir ? fs::path(*options_.dataDir) : DataFolders::Data();
  std::optional<std::map<fs::path, std::string>> snapshot = Snapshot(source);
  if (!snapshot) {
    std::fprintf(stderr, "switchback sim: cannot read the data folder %s for the batch\n", source.c_str());
    return 1;
  }
  std::vector<std::string> summaries(static_cast<size_t>(options_.runs.value_or(1)));
  RunJobs(summaries.size(), options_.jobs, [&](size_t k) { summaries[k] = PlayOne(k, *snapshot); });
  for (const std::string& line : summaries) std::fprintf(out, "%s\n", line.c_str());
  std::fprintf(out, "%s\n", Totals(summaries).c_str());
  return 0;
}

std::string SimBatch::Totals(const std::vector<std::string>& summaries) {
  std::vector<double> scores, seconds, diamonds;
  std::optional<size_t> rulesRefused;
  for (const std::string& line : summaries) {
    auto j = nlohmann::json::parse(line, nullptr, false);
    if (j.is_discarded()) continue;
    if (j.contains("rules")) rulesRefused = rulesRefused.value_or(0) + (j["rules"] != "pass");
    scores.push_back(j.value("score", 0.0));
    seconds.push_back(j.value("seconds", 0.0));
    diamonds.push_back(j.value("runDiamonds", 0.0));
  }
  nlohmann::ordered_json totals;
  totals["runs"] = summaries.size();
  totals["score"] = Spread(scores);
  totals["seconds"] = Spread(seconds);
  totals["diamonds"] = Spread(diamonds);
  if (rulesRefused) totals["rulesRefused"] = *rulesRefused;
  return totals.dump();
}

}  // namespace sb
