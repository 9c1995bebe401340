#pragma once
// Marks the shop entry of the ball in use: an owned ball whose colour the player ball wears now.
#include "engine/component.h"
#include "engine/game_object.h"

namespace sb {

class Ball;

class BallInUseMark : public Component {
 public:
  Ball* ball = nullptr;
  GameObject* mark = nullptr;  // shown while this entry's ball is the one in use

 protected:
  void Update() override;
};

}  // namespace sb
