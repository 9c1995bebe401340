#pragma once
// The scene's camera: orthographic, with the colour the world is cleared to.
#include "engine/component.h"
#include "engine/math.h"

namespace sb {

class Camera : public Component {
 public:
  bool orthographic = true;
  float orthographicSize = 5;
  Color backgroundColor{0.19f, 0.3f, 0.47f, 0};
  float nearClip = 0.3f;
  float farClip = 1000;
};

}  // namespace sb
