#pragma once
// How often full-screen adverts may interrupt. It keeps the launch's one record of when the last
// full-screen advert of either network came (interstitials and the rewarded videos a player asks
// for alike), so no interstitial follows another advert within a minute; and the ad-unit
// interstitial's own pacing: not in a new player's first runs, not again within three minutes.
// Lives on an object that outlasts retries, since each retry builds the scene anew.
#include <nlohmann/json.hpp>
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
  // The least game time between two full-screen adverts, whichever network's.
  static constexpr float kFullScreenGapSeconds = 60;

  bool firstLaunch = false;

  // The game-over panel of a run opened.
  void RunEnded() { ++runsEnded_; }
  // Whether the ad-unit interstitial may show now (game clock, seconds).
  bool Allows(float now) const;
  // Whether a full-screen advert came less than kFullScreenGapSeconds before now: an interstitial
  // gives way to it.
  bool RecentlyShown(float now) const;
  // The ad-unit interstitial showed now.
  void Shown(float now);
  // Any full-screen advert showed now.
  void FullScreenShown(float now) { lastFullScreenAt_ = now; }
  // Notes a full-screen advert at the game clock's now in the launch's record, if the scene has one.
  static void NoteFullScreen(Scene& scene);

  // The launch's pacing: the one that survived earlier loads, one handed over for this load
  // (HandToNextLoad), or a new one.
  static InterstitialPacing* ForLaunch(Scene& scene, bool saveFileExists);

  // A run recorded from a scene load starts from what the record held then; its re-play hands
  // that to the pacing its own load makes. Saved is nothing when no pacing lives in the scene.
  static std::optional<nlohmann::json> Saved(const Scene& scene);
  static void HandToNextLoad(const nlohmann::json& saved);

 private:
  bool Restore(const nlohmann::json& saved);

  int runsEnded_ = 0;
  std::optional<float> lastShownAt_;
  std::optional<float> lastFullScreenAt_;
};

}  // namespace sb
