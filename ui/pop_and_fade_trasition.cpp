#include "ui/pop_and_fade_trasition.h"
#include "engine/game_object.h"
#include "engine/math.h"
#include "engine/transform.h"
#include "engine/ui_rect_transform.h"
#include "engine/tween.h"

namespace sb {

namespace {
constexpr float kHoldSeconds = 2.0f;
}  // namespace

void PopAndFadeTrasition::OnEnable() {
  rectTransform = GetComponent<RectTransform>();
  transform().localScale = {0, 0, 1};
  Tween::Scale(gameObject(), Vec3::One(), transitionTime).OnComplete([this] { DisableIt(); });
}

// A scale tween to the size it already has: a hold that keeps running while the object is off.
void PopAndFadeTrasition::DisableIt() {
  Tween::Scale(gameObject(), Vec3::One(), kHoldSeconds).OnComplete([this] { DisableItNow(); });
}

void PopAndFadeTrasition::DisableItNow() { gameObject().SetActive(false); }

}  // namespace sb
