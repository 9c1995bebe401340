#pragma once
// One shop entry: shows a ball's price; a click buys it, or puts an owned ball's colour on
// the player ball.
#include <string>

#include "engine/component.h"
#include "engine/event.h"
#include "engine/ui_button.h"
#include "engine/ui_image.h"
#include "engine/ui_text.h"
#include "progress/ball_data.h"

namespace sb {

class PlayerData;

class Ball : public Component {
 public:
  // A ball bought (its id and price), or refused for want of diamonds: the menus and the adverts
  // show what follows.
  static Event<const std::string&, uint32_t>& BallPurchased();
  static Event<>& BallPurchaseFail();

  Text* priceText = nullptr;
  Button* button = nullptr;
  BallDataPtr ballData;
  Image* parentImage = nullptr;
  Image* image = nullptr;
  bool isPurchased = false;
  PlayerData* playerData = nullptr;

  void Buy(uint32_t cost);
  void ShowPurcahsedSprite();

 protected:
  void Awake() override;
  void OnEnable() override;
  void Start() override;

 private:
  void ShowOwnedPicture();
  void SetParentAlpha(float a);
};

}  // namespace sb
