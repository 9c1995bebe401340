/*
 * Converts between screen pixels and canvas units with one uniform scale, worked out from the
 * current screen size on every call, so a resize needs no refresh here.
 */
#include "engine/ui_canvas.h"

#include <algorithm>

#include "engine/game_object.h"
#include "engine/screen.h"
#include "engine/ui_rect_transform.h"

namespace sb {

float Canvas::ScaleFactor() const {
  // The smaller ratio wins: a 1920 by 1080 screen against a 1080 by 1920 reference gives min(1.78,
  // 0.5625) = 0.5625, and Size() becomes about 3413 by 1920.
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

namespace sb {

Vec2 ScreenPointOf(const GameObject& uiObject) {
  auto* rect = uiObject.GetComponent<RectTransform>();
  // The canvas nearest above: a canvas may hang below an object that is not interface.
  auto* canvas = uiObject.GetComponentInParent<Canvas>();
  if (!rect || !canvas) return {};
  Rect r = rect->CanvasRect();
  return canvas->CanvasToScreen({r.x + r.width / 2, r.y + r.height / 2});
}

}  // namespace sb
