#pragma once
// Binds the ad-unit interstitial to a calm moment between runs: the game-over panel once it has
// been up long enough to be read (never at the fall itself, never over a panel not yet seen),
// when the launch's pacing allows.
#include "engine/component.h"

namespace sb {

class InterstitialPacing;
class SimpleInterstitialAd;

class InterstitialMoment : public Component {
 public:
  static constexpr float kPanelSeconds = 1.5f;

  SimpleInterstitialAd* interstitial = nullptr;
  InterstitialPacing* pacing = nullptr;

 protected:
  void OnEnable() override;
  void Update() override;

 private:
  float openedAt_ = 0;
  bool decided_ = false;
};

}  // namespace sb
