/*
 * Works out where a layout rectangle lies on the canvas by recursing up the parents: sizes come
 * from the anchors and the parent's size, positions from mapping the pivot through each parent.
 * Nothing is kept between calls, so a changed anchor, scale or local position shows at the next
 * read. Rotation plays no part.
 */
#include "engine/ui_rect_transform.h"

#include <algorithm>

#include "engine/game_object.h"
#include "engine/ui_canvas.h"

namespace sb {

RectTransform* RectTransform::ParentRect() const {
  Transform* p = transform().parent();
  return p ? p->gameObject().GetComponent<RectTransform>() : nullptr;
}

Vec2 RectTransform::Size() const {
  RectTransform* parent = ParentRect();
  if (!parent) {
    if (auto* canvas = GetComponent<Canvas>()) return canvas->Size();
    return sizeDelta;
  }
  Vec2 ps = parent->Size();
  // Anchors 0 and 1 in a parent 1080 wide with a sizeDelta of -40 give 1040; a maxWidth of 800
  // then cuts that to 800.
  float width = (anchorMax.x - anchorMin.x) * ps.x + sizeDelta.x;
  if (maxWidth > 0) width = std::min(width, maxWidth);
  return {width, (anchorMax.y - anchorMin.y) * ps.y + sizeDelta.y};
}

Rect RectTransform::LocalRect() const {
  Vec2 s = Size();
  return {-s.x * pivot.x, -s.y * pivot.y, s.x, s.y};
}

RectTransform::Mapping RectTransform::ToCanvas() const {
  const Vec3& scale = transform().localScale;
  Vec2 own{scale.x, scale.y};
  RectTransform* parent = ParentRect();
  const Vec3& local = transform().localPosition;
  if (!parent) {
    Vec2 s = Size();
    // Offset by the pivot, so an unscaled root with no local position has its bottom-left corner
    // at the canvas origin.
    return {{s.x * pivot.x + local.x, s.y * pivot.y + local.y}, own};
  }
  Rect pr = parent->LocalRect();
  Vec2 anchorLo{pr.x + pr.width * anchorMin.x, pr.y + pr.height * anchorMin.y};
  Vec2 anchorHi{pr.x + pr.width * anchorMax.x, pr.y + pr.height * anchorMax.y};
  // The local position moves the rectangle too, so tweens of it slide user-interface objects.
  Vec2 pivotAt{anchorLo.x + (anchorHi.x - anchorLo.x) * pivot.x + anchoredPosition.x + local.x,
               anchorLo.y + (anchorHi.y - anchorLo.y) * pivot.y + anchoredPosition.y + local.y};
  Mapping pm = parent->ToCanvas();
  // The pivot point is scaled by the parents alone; this object's own scale acts around its pivot
  // and on what lies below.
  return {pm.Apply(pivotAt), {pm.scale.x * own.x, pm.scale.y * own.y}};
}

Rect RectTransform::CanvasRect() const {
  Mapping m = ToCanvas();
  Rect local = LocalRect();
  Vec2 a = m.Apply({local.x, local.y});
  Vec2 b = m.Apply({local.x + local.width, local.y + local.height});
  // A negative scale swaps the corners, so the lower one is picked and the size made positive.
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
}

void RectTransform::Stretch() {
  anchorMin = {0, 0};
  anchorMax = {1, 1};
  sizeDelta = {0, 0};
  anchoredPosition = {0, 0};
}

}  // namespace sb
