/*
 * Passes each enabling on to ShowAd, which does nothing unless an advert is ready.
 */
#include "ads/show_interstitial_on_enable.h"

#include "ads/simple_interstitial_ad.h"

namespace sb {

void ShowInterstitialOnEnable::OnEnable() {
  if (interstitial) interstitial->ShowAd();
}

}  // namespace sb
