#pragma once
// Initialises the ad-unit network with the app id and asks for a standard banner at the bottom of
// the screen, which the network shows once loaded.
#include <memory>

#include "engine/component.h"
#include "platform/unit_ads.h"

namespace sb {

class SimpleBannerAd : public Component {
 public:
  std::unique_ptr<BannerView> bannerView;

 protected:
  void Awake() override;

 private:
  void InitializeAdMobInstance();
  void RequestBanner();
};

}  // namespace sb
