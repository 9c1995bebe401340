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
  // Screen pixels per CSS pixel: the page's device pixel ratio; 1 in a window, whose pixels are
  // the desktop's. Text sizes for people are in CSS pixels.
  static float PixelRatio() { return World::Current().screenPixelRatio; }
  static void SetPixelRatio(float ratio) { World::Current().screenPixelRatio = ratio > 0 ? ratio : 1; }
};

}  // namespace sb
