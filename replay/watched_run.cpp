#include "replay/watched_run.h"

#include <algorithm>
#include <cstring>

#include "gameplay/player_script.h"
#include "engine/utf8.h"
#include "replay/replay_format.h"

namespace sb {

namespace {

constexpr const char* kOtherVersion = "this run was recorded by another version of the game";

// A file of a newer format is another build's as surely as its version says.
bool NewerFormat(std::string_view bytes) {
  uint16_t format = 0;
  if (bytes.size() < 6 || bytes.substr(0, 4) != "SBRP") return false;
  std::memcpy(&format, bytes.data() + 4, sizeof format);  // little-endian, as every build we make
  return format > ReplayFormat::kFormatVersion;
}

}  // namespace

std::optional<Replay> WatchedRun::Readable(std::string_view bytes, std::string& refusal) {
  if (NewerFormat(bytes)) {
    refusal = kOtherVersion;
    return std::nullopt;
  }
  ReplayFormat::Decoded decoded = ReplayFormat::Decode(bytes, "");
  if (!decoded.replay) {
    refusal = "the run's replay is damaged (" + decoded.error + ")";
    return std::nullopt;
  }
  refusal = Refusal(*decoded.replay);
  if (!refusal.empty()) return std::nullopt;
  return std::move(decoded.replay);
}

std::string WatchedRun::Refusal(const Replay& replay) {
  if (replay.version != SWITCHBACK_VERSION)
    return std::string(kOtherVersion) + " (" + utf8::Repaired(replay.version) + "; this is " + SWITCHBACK_VERSION + ")";
  return ReplayPlayer::Unplayable(replay);
}

WatchedRun::WatchedRun(Replay replay) : player_(std::move(replay)) {}

void WatchedRun::Advance(double seconds) {
  elapsed_ += seconds;
  for (int i = 0; i < kMaxCatchUp && !Finished() && due_ <= elapsed_; ++i) {
    due_ += player_.NextFrameTime();
    player_.Step();
  }
  elapsed_ = std::min(elapsed_, due_);  // a stall is not made up for by a rush
}

int WatchedRun::Score() const {
  auto reading = player_.Enter();
  PlayerScript* p = PlayerScript::Instance();
  return p ? p->ScoreNum : 0;
}

}  // namespace sb
