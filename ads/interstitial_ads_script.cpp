#include "ads/interstitial_ads_script.h"

#include "ads/ad_settings.h"
#include "ads/interstitial_pacing.h"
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
  // Drawn whatever the pacing says, so the shared generator's later draws (the path) stay as they were.
  if (Random::Range(0, 101) > 30) return;
  const float now = Time::Clock();
  if (pacing && pacing->RecentlyShown(now)) return;
  if (!PlacementAds::Sdk().IsReady(placementId)) return;
  PlacementAds::Sdk().Show(placementId);
  if (pacing) pacing->FullScreenShown(now);
}

}  // namespace sb
