/*
 * Reads the game id in Awake and starts the placement SDK with it in Start, unless it is empty.
 */
#include "ads/initialize_ads_script.h"

#include "ads/ad_settings.h"
#include "platform/placement_ads.h"

namespace sb {

void InitializeAdsScript::Awake() { gameId = AdSettings::Id("placementGameId"); }

void InitializeAdsScript::Start() {
  if (!gameId.empty()) PlacementAds::Sdk().Initialize(gameId, isTesting);
}

}  // namespace sb
