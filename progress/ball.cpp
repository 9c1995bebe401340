/*
 * Runs one shop entry from its saved state through to a purchase. Awake finds the PlayerData and
 * the image that the later steps use; Start then looks the ball's id up among the saved ones and
 * shows either the picture or the price. The click it registers leads to Buy, which charges the
 * balance, records the ball and raises the result as an event.
 */
#include "progress/ball.h"

#include <algorithm>

#include "progress/player_data.h"
#include "engine/game_object.h"
#include "engine/world.h"
#include "engine/event.h"
#include "engine/material.h"
#include "engine/math.h"
#include "engine/scene.h"
#include "engine/ui_image.h"

namespace sb {

Event<const std::string&, uint32_t>& Ball::BallPurchased() {
  static WorldLocal<Event<const std::string&, uint32_t>> event;
  return *event;
}

Event<>& Ball::BallPurchaseFail() {
  static WorldLocal<Event<>> event;
  return *event;
}

void Ball::Awake() {
  playerData = scene().FindObjectOfType<PlayerData>();
  image = GetComponent<Image>();
}

void Ball::OnEnable() { ShowPurcahsedSprite(); }

void Ball::ShowPurcahsedSprite() {
  if (!image || !isPurchased) return;
  ShowOwnedPicture();
  SetParentAlpha(1);
}

void Ball::ShowOwnedPicture() {
  image->sprite = ballData->Sprite();
  image->color = ballData->Color();
  image->preserveAspect = true;
}

void Ball::SetParentAlpha(float a) {
  if (parentImage) parentImage->color.a = a;
}

void Ball::Start() {
  priceText->text = std::to_string(ballData->Cost());
  button->onClick.AddListener([this] { Buy(ballData->Cost()); });
  const auto& owned = playerData->Data().balls;
  if (std::find(owned.begin(), owned.end(), ballData->Id()) != owned.end()) {
    isPurchased = true;
    priceText->text = "";
    if (image) ShowOwnedPicture();
  }
  if (image && !isPurchased) SetParentAlpha(0);
}

void Ball::Buy(uint32_t cost) {
  if (isPurchased) {
    playerData->Material()->color = ballData->Color();
    return;
  }
  // The test is also the charge: on success CanSpendDiamonds has already deducted the cost.
  if (!playerData->CanSpendDiamonds(cost)) {
    BallPurchaseFail().Raise();
    return;
  }
  playerData->Material()->color = ballData->Color();
  playerData->Data().balls.push_back(ballData->Id());
  playerData->Data().color = ballData->Color();
  isPurchased = true;
  // CanSpendDiamonds saved before the ball and colour were recorded, so they need this second
  // save.
  playerData->SaveData();
  priceText->text = "";
  if (image) ShowOwnedPicture();
  SetParentAlpha(1);
  BallPurchased().Raise(ballData->Id(), cost);
}

}  // namespace sb
