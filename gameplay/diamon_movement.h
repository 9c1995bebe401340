#pragma once
// Spins a diamond about its own z axis; also marks a tile's showing diamond.
#include <cstring>

#include "engine/component.h"
#include "engine/time.h"
#include "engine/transform.h"

namespace sb {

class DiamonMovement : public Component {
 public:
  float yRotate = 30;  // degrees per second

 protected:
  void Update() override { transform().RotateBy(TurnOf(yRotate * Time::DeltaTime())); }

 private:
  // The turn of a frame, worked out again only when the degrees differ to the bit: frames and the
  // speed are mostly the same, and every diamond on the path spins every frame.
  const Quat& TurnOf(float degrees) {
    if (!turnKnown_ || std::memcmp(&degrees, &turnDegrees_, sizeof degrees) != 0) {
      turn_ = Quat::Euler(0, 0, degrees);
      turnDegrees_ = degrees;
      turnKnown_ = true;
    }
    return turn_;
  }
  bool turnKnown_ = false;
  float turnDegrees_ = 0;
  Quat turn_;
};

}  // namespace sb
