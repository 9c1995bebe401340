#pragma once
// At scene start, shows the placement network's full-screen advert with a chance of 31 in 101,
// unless a full-screen advert came less than a minute before (the launch's pacing).
#include <string>

#include "engine/component.h"

namespace sb {

class InterstitialPacing;

class InterstitialAdsScript : public Component {
 public:
  std::string gameId;
  bool testMode = false;
  std::string placementId = "video";
  InterstitialPacing* pacing = nullptr;

 protected:
  void Awake() override;
  void Start() override;
};

}  // namespace sb
