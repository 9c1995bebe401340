#include "sim/human_bot.h"

#include <algorithm>
#include <cmath>

#include "gameplay/player_movement.h"
#include "gameplay/player_script.h"
#include "engine/game_object.h"

namespace sb {

HumanBot::HumanBot(uint32_t seed, Habits habits) : habits_(habits), state_(0x9E3779B97F4A7C15ull ^ seed) {}

double HumanBot::Uniform() {
  // splitmix64: tiny, and the same on every platform (std distributions are not).
  uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  z ^= z >> 31;
  return static_cast<double>(z >> 11) * 0x1.0p-53;
}

double HumanBot::Normal() {
  // Box-Muller; 1 - Uniform() keeps the logarithm finite.
  double u = 1.0 - Uniform(), v = Uniform();
  return std::sqrt(-2.0 * std::log(u)) * std::cos(6.283185307179586 * v);
}

HumanBot::Situation HumanBot::Now() {
  PlayerScript* player = PlayerScript::Instance();
  if (!player) return {};
  Vec3 dir = player->Movement()->dir;
  // Standing: before the tap that starts the run (no heading yet) or held by a tutorial stop.
  return {dir, player->speed == 0 || dir == Vec3::Zero()};
}

bool HumanBot::WantsTap(double frameSeconds, double sinceLastTap) {
  bool asked = eyes_.WantsTap();
  // A new moment to tap: the perfect bot stopped asking, or asks again after the ball turned or
  // started (a corner right after the start).
  if (!asked || (answered_ && !(Now() == answeredIn_))) waiting_ = answered_ = false;
  // A tap the game did not take leaves the ball standing: a person taps again after a moment.
  if (answered_ && answeredIn_.standing && (standingSince_ += frameSeconds) > kTapAgainSeconds) waiting_ = answered_ = false;
  if (!asked || answered_) return false;
  if (!waiting_) {
    waiting_ = true;
    ++decisions_;
    delayLeft_ = std::max(0.0, habits_.reactionMean + habits_.reactionSpread * Normal());
    // A miss loses a moving ball; a ball waiting for a tap (the start, a tutorial stop) waits
    // until the player taps, so there a person only taps late. The draw is made either way.
    willMiss_ = Uniform() < habits_.missChance && !Now().standing;
  }
  if (willMiss_) {
    ++misses_;
    Answer();
    return false;
  }
  if (delayLeft_ > frameSeconds / 2) {
    delayLeft_ -= frameSeconds;
    return false;
  }
  if (!Autopilot::FingerReady(sinceLastTap)) return false;
  Answer();
  return true;
}

void HumanBot::Answer() {
  answered_ = true;
  answeredIn_ = Now();
  standingSince_ = 0;
}

}  // namespace sb
