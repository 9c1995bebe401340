#pragma once
// Initialises the placement advert network with the build's game id.
#include <string>

#include "engine/component.h"

namespace sb {

class InitializeAdsScript : public Component {
 public:
  std::string gameId;
  bool isTesting = false;

 protected:
  void Awake() override;
  void Start() override;
};

}  // namespace sb
