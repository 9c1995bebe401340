/*
 * Advances the switched-on motions of one object each frame; floating and pulsing keep separate
 * timers, so neither disturbs the other's rhythm.
 */
#include "gameplay/animation_script.h"
#include "engine/math.h"
#include "engine/time.h"
#include "engine/transform.h"

namespace sb {

void AnimationScript::Update() {
  if (!isAnimated) return;
  if (isRotating) transform().Rotate(rotationAngle * rotationSpeed * Time::DeltaTime());
  if (isFloating) Float();
  if (isScaling) Pulse();
}

void AnimationScript::Float() {
  floatTimer += Time::DeltaTime();
  // Per frame, not per second: the swing is measured in frames.
  transform().Translate({0, 0, floatSpeed});
  if (goingUp && floatTimer >= floatRate) {
    floatTimer = 0;
    goingUp = false;
    floatSpeed = -floatSpeed;
  }
  if (!goingUp && floatTimer >= floatRate) {
    floatTimer = 0;
    goingUp = true;
  }
}

void AnimationScript::Pulse() {
  scaleTimer += Time::DeltaTime();
  Vec3 aim = scalingUp ? endScale : startScale;
  // Covers a share of the remaining gap, so the change slows near the aim: scaleSpeed 2 over 0.05
  // s closes a tenth of it.
  transform().localScale = Vec3::Lerp(transform().localScale, aim, scaleSpeed * Time::DeltaTime());
  if (scaleTimer >= scaleRate) {
    scaleTimer = 0;
    scalingUp = !scalingUp;
  }
}

}  // namespace sb
