#pragma once
// Loads the ball catalogue, sorts it by price and fills the shop grid with one entry per ball.
#include <vector>

#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/scene.h"
#include "progress/ball_data.h"

namespace sb {

class ShopManager : public Component {
 public:
  std::vector<BallDataPtr> ballsData;
  std::vector<BallDataPtr> listOfBallData;
  Template entryTemplate;
  GameObject* shop = nullptr;

  void PopulateShop(GameObject* s);
  // Every catalogue record in the assets, in load order; unreadable ones are logged and skipped.
  static std::vector<BallDataPtr> LoadCatalogue();

 protected:
  void Awake() override;
  void Start() override { PopulateShop(shop); }
};

}  // namespace sb
