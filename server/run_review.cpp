/*
 * Judges a run by its tap measures: either one past its limit is enough, while unreadable text or
 * fewer than 40 turns gives false.
 */
#include "server/run_review.h"

#include <nlohmann/json.hpp>

namespace sb::server {

bool RunReview::NoPersonCouldPlay(const std::string& taps) {
  nlohmann::json m = nlohmann::json::parse(taps, nullptr, false);
  if (!m.is_object() || !m["turns"].is_number() || m["turns"].get<double>() < kMinTurns) return false;
  // A missing measure gets a default that cannot trip its limit.
  double firstFrame = m.value("firstFrameShare", 0.0);
  double tightest = m.value("tightestWindowMs", 1e9);
  return firstFrame > kMaxFirstFrameShare || tightest < kMinTightestWindowMs;
}

}  // namespace sb::server
