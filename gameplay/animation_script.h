#pragma once
// Rotates, floats and pulses the object it is put on, each by its own switch.
#include "engine/component.h"
#include "engine/math.h"

namespace sb {

class AnimationScript : public Component {
 public:
  bool isAnimated = false;
  bool isRotating = false;
  bool isFloating = false;
  bool isScaling = false;
  Vec3 rotationAngle;
  float rotationSpeed = 0;
  float floatSpeed = 0;
  float floatRate = 0;
  Vec3 startScale;
  Vec3 endScale;
  float scaleSpeed = 0;
  float scaleRate = 0;

 protected:
  void Update() override;

 private:
  void Float();
  void Pulse();
  bool goingUp = true;
  float floatTimer = 0;
  bool scalingUp = true;
  float scaleTimer = 0;
};

}  // namespace sb
