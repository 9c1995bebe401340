#include "sim/sim_batch.h"

#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <system_error>

#include "engine/data_folders.h"
#include "engine/log.h"
#include "sim/job_pool.h"
#include "sim/simulator.h"

namespace sb {
namespace fs = std::filesystem;

namespace {

std::string MakeScratch() {
  std::error_code ec;
  std::string pattern = (fs::temp_directory_path(ec) / "switchback-batch-XXXXXX").string();
  if (ec || !::mkdtemp(pattern.data())) return {};
  return pattern;
}

// The data folder as the batch found it; every game starts from a copy of this.
bool Snapshot(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  fs::create_directories(to, ec);
  if (ec) return false;
  if (!fs::is_directory(from, ec)) return true;  // a first launch: every game starts fresh
  fs::copy(from, to, fs::copy_options::recursive, ec);
  return !ec;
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

std::string SimBatch::PlayOne(size_t k, const std::string& scratch) const {
  const fs::path game = fs::path(scratch) / std::to_string(k);
  std::error_code ec;
  fs::create_directories(game / "data", ec);
  fs::copy(fs::path(scratch) / "data", game / "data", fs::copy_options::recursive, ec);
  if (ec) Log::Error("Game " + std::to_string(k) + " of the batch starts without the data folder: " + ec.message());
  SimOptions one = options_;
  one.seed = options_.seed.value_or(1) + static_cast<int32_t>(k);
  one.dataDir = (game / "data").string();
  one.cacheDir = (game / "cache").string();
  std::string summary;
  {
    Simulator sim(one);
    while (!sim.Finished()) sim.Step();
    summary = sim.Summary();
  }
  fs::remove_all(game, ec);
  return summary;
}

int SimBatch::Run(std::FILE* out) {
  const std::string scratch = MakeScratch();
  const fs::path source = options_.dataDir ? fs::path(*options_.dataDir) : DataFolders::Data();
  if (scratch.empty() || !Snapshot(source, fs::path(scratch) / "data")) {
    std::fprintf(stderr, "switchback sim: cannot copy the data folder %s for the batch\n", source.c_str());
    return 1;
  }
  std::vector<std::string> summaries(static_cast<size_t>(options_.runs.value_or(1)));
  RunJobs(summaries.size(), options_.jobs, [&](size_t k) { summaries[k] = PlayOne(k, scratch); });
  std::error_code ec;
  fs::remove_all(scratch, ec);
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
