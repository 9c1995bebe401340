/*
 * Enabling and disabling both go through ScaleAll, which starts one tween per listed object;
 * entries must not be null.
 */
#include "ui/pop_up_transition.h"
#include "engine/game_object.h"
#include "engine/math.h"
#include "engine/tween.h"

namespace sb {

void PopUpTransition::OnEnable() { ScaleAll(Vec3::One()); }

void PopUpTransition::OnDisable() { ScaleAll(Vec3::Zero()); }

void PopUpTransition::ScaleAll(Vec3 to) {
  for (GameObject* o : gameObjects) Tween::Scale(*o, to, transitionTime);
}

}  // namespace sb
