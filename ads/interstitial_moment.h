#pragma once
// Binds the ad-unit interstitial to the calm moment between runs: the press on Retry, as the
// player leaves the game-over panel (never at the fall, never over a score still being read),
// when the launch's pacing allows. The retry goes on once the advert has closed.
#include <functional>

#include "engine/component.h"

namespace sb {

class InterstitialPacing;
class SimpleInterstitialAd;

class InterstitialMoment : public Component {
 public:
  SimpleInterstitialAd* interstitial = nullptr;
  InterstitialPacing* pacing = nullptr;

  // The player leaves the panel; `leave` is what the press does. True when an advert comes
  // first and `leave` runs as it closes; false when the caller should leave at once.
  bool TakeLeave(std::function<void()> leave);

 protected:
  void OnEnable() override;

 private:
  std::function<void()> leaving_;
};

}  // namespace sb
