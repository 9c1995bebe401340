/*
 * Measures each turn from the ball's state just before a frame and its heading just after.
 * BeforeFrame and AfterFrame must be called in pairs around the session's frame, as
 * ReplayPlayer::Step does; Measures then reduces the collected offsets to milliseconds and shares.
 */
#include "replay/tap_timing.h"

#include <algorithm>
#include <cmath>

#include "engine/collider.h"
#include "engine/game_object.h"
#include "engine/physics_world.h"
#include "gameplay/player_movement.h"
#include "gameplay/player_script.h"
#include "replay/run_rules.h"

namespace sb {

namespace {

// The sample deviation, dividing by n - 1, hence 0 for fewer than two values. Offsets of 0.01 and
// 0.03 give about 0.014.
double Spread(const double* begin, const double* end) {
  auto n = static_cast<double>(end - begin);
  if (n < 2) return 0;
  double mean = 0, squares = 0;
  for (const double* x = begin; x != end; ++x) mean += *x;
  mean /= n;
  for (const double* x = begin; x != end; ++x) squares += (*x - mean) * (*x - mean);
  return std::sqrt(squares / (n - 1));
}

}  // namespace

PlayerScript* TapTiming::Player() { return player_.get(); }

void TapTiming::BeforeFrame() {
  PlayerScript* player = Player();
  if (!player) return;
  headingBefore_ = player->Movement()->dir;
  ballBefore_ = player->transform().position();
  speedBefore_ = player->speed;
}

void TapTiming::AfterFrame(float dt) {
  ++frames_;
  if (dt == RunRules::kMinFrameSeconds || dt == RunRules::kMaxFrameSeconds) ++boundFrames_;
  float previousDt = lastDt_;
  lastDt_ = dt;
  PlayerScript* player = Player();
  // Also keeps the division by speed below from dividing by zero.
  if (!player || player->isDead || speedBefore_ <= 0) return;
  Vec3 heading = player->Movement()->dir;
  // A turn: the heading swapped between left and forward (the first tap, from standing, is none).
  if (heading == headingBefore_ || headingBefore_ == Vec3::Zero()) return;
  RaycastHit under;
  // A turn with no collider under the ball has no middle to measure from and is left out of the
  // turn count.
  if (!Physics::Raycast(ballBefore_, Vec3::Down(), &under)) return;
  Bounds tile = under.collider->WorldBounds();
  Vec3 middle = (tile.min + tile.max) * 0.5f;
  // How far past the middle the ball was, along the way it was going, when the frame began.
  float past = headingBefore_ == Vec3::Left() ? middle.x - ballBefore_.x : ballBefore_.z - middle.z;
  // Left lowers x and forward raises z, hence the opposite subtractions above.
  double offset = past / speedBefore_;
  offsets_.push_back(offset);
  // An offset shorter than the previous frame means the middle was crossed during that frame. At
  // speed 5, 0.04 past is 0.008 s, which counts after a 0.016 s frame; 0.1 past is 0.02 s and
  // doesn't.
  if (offset >= 0 && offset < previousDt) ++onFirstFrame_;
}

TapMeasures TapTiming::Measures() const {
  TapMeasures m;
  m.turns = static_cast<uint32_t>(offsets_.size());
  if (frames_ > 0) m.boundFrameShare = static_cast<double>(boundFrames_) / static_cast<double>(frames_);
  if (offsets_.empty()) return m;
  const double* begin = offsets_.data();
  const double* end = begin + offsets_.size();
  double sum = 0;
  for (double x : offsets_) sum += x;
  m.meanMs = sum / static_cast<double>(offsets_.size()) * 1000;
  m.spreadMs = Spread(begin, end) * 1000;
  // Stands as the answer when there are fewer turns than one window holds.
  m.tightestWindowMs = m.spreadMs;
  // The window slides one turn at a time, so 25 turns give 6 windows of 20.
  for (const double* w = begin; w + TapMeasures::kWindow <= end; ++w)
    m.tightestWindowMs = std::min(m.tightestWindowMs, Spread(w, w + TapMeasures::kWindow) * 1000);
  m.firstFrameShare = static_cast<double>(onFirstFrame_) / static_cast<double>(offsets_.size());
  return m;
}

}  // namespace sb
