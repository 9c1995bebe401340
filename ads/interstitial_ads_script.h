#pragma once
// At scene start, shows the placement network's full-screen advert with a chance of 31 in 101.
#include <string>

#include "engine/component.h"

namespace sb {

class InterstitialAdsScript : public Component {
 public:
  std::string gameId;
  bool testMode = false;
  std::string placementId = "video";

 protected:
  void Awake() override;
  void Start() override;
};

}  // namespace sb
