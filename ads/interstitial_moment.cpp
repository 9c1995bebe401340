#include "ads/interstitial_moment.h"

#include "ads/interstitial_pacing.h"
#include "ads/simple_interstitial_ad.h"
#include "engine/time.h"

namespace sb {

void InterstitialMoment::OnEnable() {
  openedAt_ = Time::Clock();
  decided_ = false;
  if (pacing) pacing->RunEnded();
}

void InterstitialMoment::Update() {
  if (decided_ || !interstitial || !pacing) return;
  const float now = Time::Clock();
  if (now - openedAt_ < kPanelSeconds) return;
  decided_ = true;  // one chance per opening: a panel left up does not fill with adverts
  if (!pacing->Allows(now) || !interstitial->IsReady()) return;
  interstitial->ShowAd();
  pacing->Shown(now);
}

}  // namespace sb
