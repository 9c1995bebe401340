#pragma once
// Spins a diamond about its own z axis; also marks a tile's showing diamond.
#include "engine/component.h"
#include "engine/time.h"
#include "engine/transform.h"

namespace sb {

class DiamonMovement : public Component {
 public:
  float yRotate = 30;  // degrees per second

 protected:
  void Update() override { transform().Rotate({0, 0, yRotate * Time::DeltaTime()}); }
};

}  // namespace sb
