/*
 * Creates the canvas widgets that the layout code places: stretched panels, boxes, labels, a top
 * strip and buttons. The builders create an object under the given parent, add its rect and any
 * graphic, and return a pointer for further setup. A button is a box with a label as its child.
 */
#include "scene/ui_factory.h"
#include "engine/game_object.h"
#include "engine/math.h"
#include "engine/scene.h"
#include "engine/transform.h"
#include "engine/ui_button.h"
#include "engine/ui_image.h"
#include "engine/ui_rect_transform.h"
#include "engine/ui_text.h"

namespace sb::ui_factory {

namespace {

// Both anchors share one point, so sizeDelta is the plain size whatever the parent's size. Anchor
// {0.5, 1} with position {0, -110} puts the centre 110 units below the middle of the parent's top
// edge.
RectTransform* Rect(GameObject* o, Placement p) {
  auto* r = o->AddComponent<RectTransform>();
  r->anchorMin = r->anchorMax = p.anchor;
  r->anchoredPosition = p.position;
  r->sizeDelta = p.size;
  return r;
}

}  // namespace

GameObject* Panel(Scene& s, Transform* parent, std::string name, Color color) {
  GameObject* o = s.CreateObject(std::move(name), parent);
  o->AddComponent<RectTransform>()->Stretch();
  o->AddComponent<Image>()->color = color;
  return o;
}

GameObject* Box(Scene& s, Transform* parent, std::string name, Placement p, Color color, float cornerRadius) {
  GameObject* o = s.CreateObject(std::move(name), parent);
  Rect(o, p);
  auto* image = o->AddComponent<Image>();
  image->color = color;
  image->cornerRadius = cornerRadius;
  return o;
}

Text* Label(Scene& s, Transform* parent, std::string name, std::string text, Placement p, float fontSize,
            Color color) {
  GameObject* o = s.CreateObject(std::move(name), parent);
  Rect(o, p);
  auto* t = o->AddComponent<Text>();
  t->text = std::move(text);
  t->fontSize = fontSize;
  t->color = color;
  return t;
}

GameObject* TopBar(Scene& s, Transform* parent, std::string name) {
  GameObject* o = s.CreateObject(std::move(name), parent);
  auto* r = o->AddComponent<RectTransform>();
  r->anchorMin = {0, 1};
  r->anchorMax = {1, 1};
  r->pivot = {0.5f, 1};
  // No extra width and no height: children anchored at {0, 1} or {1, 1} measure from the strip's
  // top corners.
  r->sizeDelta = {0, 0};
  r->maxWidth = kTopBarMaxWidth;
  return o;
}

Button* MakeButton(Scene& s, Transform* parent, std::string name, std::string label, Placement p, Color color,
                   float fontSize) {
  // The corner radius follows the height: a button 130 high gets 32.5.
  GameObject* o = Box(s, parent, std::move(name), p, color, p.size.y * 0.25f);
  auto* button = o->AddComponent<Button>();
  Label(s, &o->transform, "Label", std::move(label), {{0.5f, 0.5f}, {0, 0}, p.size}, fontSize);
  return button;
}

}  // namespace sb::ui_factory
