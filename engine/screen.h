#pragma once
// Size of the screen (window) in pixels; the front end sets it, the simulator keeps its default.
#include "engine/world.h"

namespace sb {

class Screen {
 public:
  static float Width() { return size().w; }
  static float Height() { return size().h; }
  static void SetSize(float w, float h) { size() = {w, h}; }

 private:
  struct Size {
    float w = 1080, h = 1920;
  };
  static Size& size() {
    static WorldLocal<Size> s;
    return *s;
  }
};

}  // namespace sb
