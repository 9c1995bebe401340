/*
 * Starts the ad-unit SDK and then requests a bottom banner, stopping at the first empty id.
 */
#include "ads/simple_banner_ad.h"

#include "ads/ad_settings.h"

namespace sb {

void SimpleBannerAd::Awake() {
  UnitAds::Sdk().SetAppPauseOnBackground(true);
  InitializeAdMobInstance();
}

void SimpleBannerAd::InitializeAdMobInstance() {
  std::string appId = AdSettings::Id("adUnitAppId");
  if (appId.empty()) return;
  UnitAds::Sdk().Initialize(appId);
  RequestBanner();
}

void SimpleBannerAd::RequestBanner() {
  std::string unitId = AdSettings::Id("bannerAdUnitId");
  if (unitId.empty()) return;
  // The member owns the view, so the banner outlives this call while its load is still under way.
  bannerView = UnitAds::Sdk().CreateBannerView(unitId, AdSize::Banner(), AdPosition::Bottom);
  bannerView->LoadAd(AdRequest::Builder().Build());
}

}  // namespace sb
