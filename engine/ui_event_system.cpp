/*
 * Turns a frame's input into button clicks. Process takes the keys first, then the press, then the
 * release, so a press and release arriving in one frame can still click. Keys and pointer share
 * HitTest, which walks the active canvases in drawing order and keeps the last hit. Between frames
 * only the button that took the press is remembered.
 */
#include "engine/ui_event_system.h"

#include <algorithm>
#include <vector>

#include "engine/input.h"
#include "engine/scene.h"
#include "engine/ui_button.h"
#include "engine/ui_canvas.h"
#include "engine/ui_image.h"
#include "engine/ui_rect_transform.h"
#include "engine/ui_text.h"

namespace sb {

namespace {

bool IsTarget(const GameObject& o) {
  if (auto* image = o.GetComponent<Image>(); image && image->raycastTarget && image->isActiveAndEnabled()) return true;
  if (auto* text = o.GetComponent<Text>(); text && text->raycastTarget && text->isActiveAndEnabled()) return true;
  // A button is a target even when disabled or without a picture, so it still covers what lies
  // beneath; HitTest decides afterwards whether it can be clicked.
  return o.GetComponent<Button>() != nullptr;
}

// Depth first in drawing order; the last hit is the one drawn on top.
void Walk(const GameObject& o, Vec2 canvasPoint, const GameObject*& topmost) {
  if (!o.activeInHierarchy()) return;
  auto* rect = o.GetComponent<RectTransform>();
  if (rect && IsTarget(o) && rect->CanvasRect().Contains(canvasPoint)) topmost = &o;
  for (Transform* child : o.transform.children()) Walk(child->gameObject(), canvasPoint, topmost);
}

}  // namespace

Button* EventSystem::HitTest(Scene& scene, Vec2 screenPoint) {
  std::vector<Canvas*> canvases;
  for (Canvas* canvas : scene.canvases())
    if (canvas->gameObject().activeInHierarchy()) canvases.push_back(canvas);
  // Stable, so canvases of equal sortingOrder keep the scene's order and the later one wins.
  std::stable_sort(canvases.begin(), canvases.end(),
                   [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
  const GameObject* topmost = nullptr;
  for (Canvas* canvas : canvases) {
    const GameObject* hit = nullptr;
    Walk(canvas->gameObject(), canvas->ScreenToCanvas(screenPoint), hit);
    if (hit) topmost = hit;
  }
  if (!topmost) return nullptr;
  // The hit may be a label or picture inside a button, hence the search upwards; a plain panel
  // with no button above it gives null and so blocks the pointer.
  Button* button = topmost->GetComponentInParent<Button>();
  return button && button->interactable && button->isActiveAndEnabled() ? button : nullptr;
}

Button* EventSystem::KeyTarget(Scene& scene, ButtonKey key) {
  // In creation order, as the first uncovered one of its key is the one pressed.
  for (Button* b : scene.buttons())
    if (b->key == key && b->gameObject().activeInHierarchy() &&
        HitTest(scene, ScreenPointOf(b->gameObject())) == b)
      return b;
  return nullptr;
}

void EventSystem::Process(Scene& scene, const InputFrame& input) {
  if (input.keyTap)
    if (Button* b = KeyTarget(scene, ButtonKey::Confirm)) {
      Input::ClaimKeyTap();
      b->Click();
    }
  if (input.backKey)
    if (Button* b = KeyTarget(scene, ButtonKey::Back)) b->Click();
  if (input.pointerPressed) {
    if (Button* old = pressed_.get()) old->pressed_ = false;
    pressed_ = HitTest(scene, input.pointerPosition);
    if (Button* b = pressed_.get()) {
      b->pressed_ = true;
      Input::ClaimPress();
    }
  }
  if (input.pointerReleased) {
    Button* b = pressed_.get();
    // Forgotten wherever the release lands, and before Click runs the button's actions.
    pressed_ = nullptr;
    if (!b) return;
    b->pressed_ = false;
    if (HitTest(scene, input.pointerPosition) == b) b->Click();
  }
}

}  // namespace sb
