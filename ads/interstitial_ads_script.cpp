/*
 * Starts the placement SDK and seeds the random generator in Awake, then draws in Start whether to
 * show an advert that is ready.
 */
#include "ads/interstitial_ads_script.h"

#include "ads/ad_settings.h"
#include "platform/placement_ads.h"
#include "engine/random.h"
#include "engine/time.h"

namespace sb {

void InterstitialAdsScript::Awake() {
  gameId = AdSettings::Id("placementGameId");
  if (!gameId.empty()) PlacementAds::Sdk().Initialize(gameId, testMode);
  Random::InitState(Time::LocalMilliseconds());
}

void InterstitialAdsScript::Start() {
  // Draws 0 to 30 go on; 31 to 100 end here.
  if (Random::Range(0, 101) > 30) return;
  if (!PlacementAds::Sdk().IsReady(placementId)) return;
  PlacementAds::Sdk().Show(placementId);
}

}  // namespace sb
