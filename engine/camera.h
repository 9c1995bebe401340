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
  // Draws the world mirrored left to right. The world's axes are left-handed, so a camera looking
  // along the path sees the ball's first heading on its left; mirrored, the first heading is on
  // the right, as the tutorial's first prompt says.
  bool mirrored = false;
};

}  // namespace sb
