#include "ads/interstitial_moment.h"

#include <utility>

#include "ads/interstitial_pacing.h"
#include "ads/simple_interstitial_ad.h"
#include "engine/time.h"

namespace sb {

void InterstitialMoment::OnEnable() {
  leaving_ = nullptr;
  if (pacing) pacing->RunEnded();
}

bool InterstitialMoment::TakeLeave(std::function<void()> leave) {
  // Pressed again while waiting: the advert never opened (the network kept it), so the player is
  // not kept on the panel.
  if (leaving_) {
    leaving_ = nullptr;
    return false;
  }
  const float now = Time::Clock();
  if (!interstitial || !pacing || !pacing->Allows(now) || !interstitial->IsReady()) return false;
  leaving_ = std::move(leave);
  interstitial->afterClose = [this] {
    if (std::function<void()> go = std::exchange(leaving_, nullptr)) go();
  };
  interstitial->ShowAd();
  pacing->Shown(now);
  return true;
}

}  // namespace sb
