#pragma once
// Size of the screen (window) in pixels; the front end sets it, the simulator keeps its default.
#include "engine/world.h"

namespace sb {

class Screen {
 public:
  static float Width() { return World::Current().screenWidth; }
  static float Height() { return World::Current().screenHeight; }
  static void SetSize(float w, float h) {
    World& world = World::Current();
    world.screenWidth = w;
    world.screenHeight = h;
  }
};

}  // namespace sb
