#pragma once
// Binds the ad-unit interstitial to a moment between runs: it is offered each time this object
// (the game-over panel) is switched on.
#include "engine/component.h"

namespace sb {

class SimpleInterstitialAd;

class ShowInterstitialOnEnable : public Component {
 public:
  SimpleInterstitialAd* interstitial = nullptr;

 protected:
  void OnEnable() override;
};

}  // namespace sb
