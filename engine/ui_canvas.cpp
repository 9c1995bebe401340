/*
 * Converts between screen pixels and canvas units with one factor for both axes, flipping y
 * between the two origins.
 */
#include "engine/ui_canvas.h"

#include <algorithm>

#include "engine/screen.h"

namespace sb {

float Canvas::ScaleFactor() const {
  // The smaller ratio wins: 1920 by 1080 pixels give 0.5625, so the canvas measures about 3413 by
  // 1920.
  return std::min(Screen::Width() / referenceResolution.x, Screen::Height() / referenceResolution.y);
}

Vec2 Canvas::Size() const {
  float s = ScaleFactor();
  return {Screen::Width() / s, Screen::Height() / s};
}

Vec2 Canvas::ScreenToCanvas(Vec2 screen) const {
  float s = ScaleFactor();
  return {screen.x / s, (Screen::Height() - screen.y) / s};
}

Vec2 Canvas::CanvasToScreen(Vec2 canvas) const {
  float s = ScaleFactor();
  return {canvas.x * s, Screen::Height() - canvas.y * s};
}

}  // namespace sb
