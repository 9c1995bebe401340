#pragma once
// How often the ad-unit interstitial may interrupt: not in a new player's first runs, and not
// again within three minutes of play. Lives on an object that outlasts retries, since each retry
// builds the scene anew.
#include <optional>

#include "engine/component.h"
#include "engine/scene.h"

namespace sb {

class InterstitialPacing : public Component {
 public:
  // A new player learns the game before any full-screen advert: no save file at launch means
  // no run has ever ended here.
  static constexpr int kQuietRunsOfFirstLaunch = 3;
  static constexpr float kSpacingSeconds = 180;

  bool firstLaunch = false;

  // The game-over panel of a run opened.
  void RunEnded() { ++runsEnded_; }
  // Whether an advert may show now (game clock, seconds).
  bool Allows(float now) const;
  void Shown(float now) { lastShownAt_ = now; }

  // The launch's pacing: the one that survived earlier loads, or a new one.
  static InterstitialPacing* ForLaunch(Scene& scene, bool saveFileExists);

 private:
  int runsEnded_ = 0;
  std::optional<float> lastShownAt_;
};

}  // namespace sb
