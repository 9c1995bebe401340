/*
 * Decides whether this build can show a replay's bytes, then plays the run in step with a viewer's
 * clock. Readable takes the bytes through the format check, the decoder and Refusal, and gives
 * back a Replay for a WatchedRun to own. Advance then compares two running times, the viewer's and
 * the recording's, to choose how many frames to step.
 */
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
  // Six bytes hold the mark and the format number; anything shorter is left for Decode to judge.
  if (bytes.size() < 6 || bytes.substr(0, 4) != "SBRP") return false;
  std::memcpy(&format, bytes.data() + 4, sizeof format);  // little-endian, as every build we make
  return format > ReplayFormat::kFormatVersion;
}

}  // namespace

std::optional<Replay> WatchedRun::Readable(std::string_view bytes, std::string& refusal, std::string* detail) {
  std::string particulars;
  if (NewerFormat(bytes)) {
    refusal = kOtherVersion;
    particulars = "a newer replay format";
  } else if (ReplayFormat::Decoded decoded = ReplayFormat::Decode(bytes, ""); !decoded.replay) {
    refusal = "the run's replay is damaged";
    particulars = decoded.error;
  } else if (refusal = Refusal(*decoded.replay, &particulars); refusal.empty()) {
    return std::move(decoded.replay);
  }
  if (detail) *detail = particulars;
  return std::nullopt;
}

std::string WatchedRun::Refusal(const Replay& replay, std::string* detail) {
  if (replay.version != SWITCHBACK_VERSION) {
    if (detail) *detail = "recorded by " + utf8::Repaired(replay.version) + "; this is " + SWITCHBACK_VERSION;
    return kOtherVersion;
  }
  std::string why = ReplayPlayer::Unplayable(replay);
  if (!why.empty() && detail) *detail = why;
  return why.empty() ? "" : "this build cannot play this run as it was played";
}

WatchedRun::WatchedRun(Replay replay) : player_(std::move(replay)) {}

void WatchedRun::Advance(double seconds) {
  elapsed_ += seconds;
  // With frames of 0.02 s, a first Advance(0.05) steps three, due at 0, 0.02 and 0.04, and leaves
  // due_ at 0.06.
  for (int i = 0; i < kMaxCatchUp && !Finished() && due_ <= elapsed_; ++i) {
    due_ += player_.NextFrameTime();
    player_.Step();
  }
  // With the same frames, a 10 s stall at the start plays 30 and cuts elapsed_ to 0.6.
  elapsed_ = std::min(elapsed_, due_);  // a stall is not made up for by a rush
}

int WatchedRun::Score() const {
  auto reading = player_.Enter();
  PlayerScript* p = PlayerScript::Instance();
  return p ? p->ScoreNum : 0;
}

}  // namespace sb
