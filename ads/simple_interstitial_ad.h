#pragma once
// Decides once per scene load, against adShowProbability percent, whether this scene offers an
// interstitial of the ad-unit network; if so it loads one and shows it when ShowAd is invoked.
#include <cstdint>
#include <functional>
#include <memory>

#include "ads/main_loop_handler.h"
#include "engine/component.h"
#include "platform/unit_ads.h"

namespace sb {

class AudioManager;

class SimpleInterstitialAd : public Component {
 public:
  int32_t adShowProbability = 60;
  int32_t probabilityCame = 0;
  bool isProbabilityFeasible = false;
  std::unique_ptr<InterstitialAd> interstitial;
  AudioManager* audioManager = nullptr;

  void ShowAd();
  // Whether ShowAd would show an advert now.
  bool IsReady() const;
  // Runs once, on the main loop, when the interstitial shown has closed: whoever showed it at a
  // moment of its choosing goes on from there.
  std::function<void()> afterClose;

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  void RequestInterstitial();
  void Interstitial_OnAdOpening();
  void Interstitial_OnAdClosed();

  MainLoopHandler<> opening_;
  MainLoopHandler<> closed_;
};

}  // namespace sb
