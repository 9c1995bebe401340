/*
 * Runs the pulse as two scale tweens that start each other on completion, with no Update; enabling
 * enters at the growing leg.
 */
#include "ui/pop_up_pop_in_transition.h"
#include "engine/game_object.h"
#include "engine/math.h"
#include "engine/ui_rect_transform.h"
#include "engine/tween.h"

namespace sb {

namespace {
// Length of one leg, so 1.1 to 0.9 and back takes 1 s.
constexpr float kLegSeconds = 0.5f;
}  // namespace

void PopUpPopInTransition::OnEnable() {
  rectTransform = GetComponent<RectTransform>();
  DoO();
}

void PopUpPopInTransition::DoO() {
  Tween::Scale(gameObject(), Vec3::One() * 1.1f, kLegSeconds).OnComplete([this] { Do(); });
}

void PopUpPopInTransition::Do() {
  Tween::Scale(gameObject(), Vec3::One() * 0.9f, kLegSeconds).OnComplete([this] { DoO(); });
}

}  // namespace sb
