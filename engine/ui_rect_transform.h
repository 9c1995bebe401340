#pragma once
// Layout rectangle of a user-interface object, in canvas units with the origin at the bottom-left:
// anchors in the parent's rectangle, a pivot, an offset (plus the transform's local position) and a
// size, scaled by the local scale.
#include "engine/component.h"
#include "engine/math.h"

namespace sb {

struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
  bool Contains(Vec2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
};

class RectTransform : public Component {
 public:
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 anchoredPosition;
  Vec2 sizeDelta{100, 100};
  // At most this wide (0: no limit), centred on where it would stretch: corner items of a wide
  // (landscape) screen stay near the middle rather than in its far corners.
  float maxWidth = 0;

  // The rectangle before this object's own scale, in its own space (pivot at the origin).
  Rect LocalRect() const;
  // On the canvas, with every scale of the chain applied.
  Rect CanvasRect() const;
  // Maps a point of this object's own space onto the canvas.
  struct Mapping {
    Vec2 offset;
    Vec2 scale{1, 1};
    Vec2 Apply(Vec2 p) const { return {offset.x + scale.x * p.x, offset.y + scale.y * p.y}; }
  };
  Mapping ToCanvas() const;
  // Sets anchors to stretch over the whole parent.
  void Stretch();

 private:
  Vec2 Size() const;
  RectTransform* ParentRect() const;
};

}  // namespace sb
