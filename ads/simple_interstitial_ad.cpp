/*
 * Decides by one draw at Awake whether this scene gets an interstitial, and if so creates and
 * loads it. A caller checks IsReady, sets afterClose and calls ShowAd; the close notification then
 * runs that callback.
 */
#include "ads/simple_interstitial_ad.h"

#include <utility>

#include "ads/ad_settings.h"
#include "audio/audio_manager.h"
#include "engine/random.h"
#include "engine/scene.h"
#include "engine/time.h"

namespace sb {

void SimpleInterstitialAd::Awake() {
  Random::InitState(Time::LocalNow().tm_sec);
  // The upper bound is exclusive, so the draw is 1 to 100 and adShowProbability works as a
  // percentage: 30 passes for draws 1 to 30, 0 for none.
  probabilityCame = Random::Range(1, 101);
  isProbabilityFeasible = adShowProbability >= probabilityCame;
  RequestInterstitial();
  audioManager = scene().FindObjectOfType<AudioManager>();
}

void SimpleInterstitialAd::RequestInterstitial() {
  if (!isProbabilityFeasible) return;
  std::string unitId = AdSettings::Id("interstitialAdUnitId");
  if (unitId.empty()) return;
  interstitial = UnitAds::Sdk().CreateInterstitialAd(unitId);
  opening_.Subscribe(interstitial->OnAdOpening, [this] { Interstitial_OnAdOpening(); });
  closed_.Subscribe(interstitial->OnAdClosed, [this] { Interstitial_OnAdClosed(); });
  interstitial->LoadAd(AdRequest::Builder().Build());
}

bool SimpleInterstitialAd::IsReady() const {
  return isProbabilityFeasible && interstitial && interstitial->IsLoaded();
}

void SimpleInterstitialAd::ShowAd() {
  if (IsReady()) interstitial->Show();
}

// The network pauses the game and its sound around a full-screen advert itself.
void SimpleInterstitialAd::Interstitial_OnAdOpening() {}

void SimpleInterstitialAd::Interstitial_OnAdClosed() {
  // Emptied before the call, so a repeated close notification runs nothing and the callback may
  // set a new afterClose.
  if (std::function<void()> then = std::exchange(afterClose, nullptr)) then();
}

void SimpleInterstitialAd::OnDestroy() {
  if (!interstitial) return;
  // The handlers must leave the advert's events before the advert is destroyed; this also drops
  // notifications still queued for the main loop.
  opening_.Unsubscribe();
  closed_.Unsubscribe();
  interstitial->Destroy();
}

}  // namespace sb
