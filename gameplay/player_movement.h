#pragma once
// Moves the ball: each tap swaps its heading between left and forward; every frame it advances
// by its speed times the frame time, along its own axes.
#include "engine/component.h"
#include "engine/math.h"

namespace sb {

class PlayerScript;

class PlayerMovement : public Component {
 public:
  Vec3 dir;
  float amoutTomove = 0;

 protected:
  void Start() override;
  void Update() override;

 private:
  PlayerScript* player_ = nullptr;  // the run's state, beside this on the ball
};

}  // namespace sb
