#pragma once
// Root of a user-interface tree. Its size is the reference resolution expanded to the screen's
// aspect, so the layout scales with the window and nothing falls off either edge.
#include "engine/component.h"
#include "engine/math.h"

namespace sb {

class Canvas : public Component {
 public:
  Vec2 referenceResolution{1080, 1920};
  int sortingOrder = 0;

  // Canvas units per screen pixel are 1 / ScaleFactor().
  float ScaleFactor() const;
  Vec2 Size() const;
  // Screen pixels (top-left origin) to canvas units (bottom-left origin), and back.
  Vec2 ScreenToCanvas(Vec2 screen) const;
  Vec2 CanvasToScreen(Vec2 canvas) const;

 protected:
  Canvas* AsCanvas() final { return this; }
};

class GameObject;
// The screen point at the middle of a UI object: where a key or code clicks it.
Vec2 ScreenPointOf(const GameObject& uiObject);

}  // namespace sb
