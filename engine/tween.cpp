/*
 * Starts tweens by registering a target, start value, end value and duration with the scene's
 * TweenManager. The returned handle pairs that manager with the new id, so ease and completion
 * callback can be chained onto it.
 */
#include "engine/tween.h"

#include "engine/game_object.h"
#include "engine/scene.h"
#include "engine/ui_text.h"

namespace sb {

TweenHandle& TweenHandle::SetEase(Ease ease) {
  manager_.SetEase(id_, ease);
  return *this;
}

TweenHandle& TweenHandle::OnComplete(std::function<void()> callback) {
  manager_.SetOnComplete(id_, std::move(callback));
  return *this;
}

TweenHandle Tween::Alpha(Text& text, float to, float seconds) {
  TweenManager& m = text.scene().tweens();
  // A single number travels in x, with y and z zero; the start is the alpha at this call.
  return {m, m.Add(TweenProperty::Alpha, &text, {text.color.a, 0, 0}, {to, 0, 0}, seconds)};
}

TweenHandle Tween::MoveLocalX(GameObject& object, float to, float seconds) {
  TweenManager& m = object.scene().tweens();
  float from = object.transform.localPosition.get().x;
  return {m, m.Add(TweenProperty::LocalX, &object, {from, 0, 0}, {to, 0, 0}, seconds)};
}

TweenHandle Tween::Scale(GameObject& object, Vec3 to, float seconds) {
  TweenManager& m = object.scene().tweens();
  return {m, m.Add(TweenProperty::Scale, &object, object.transform.localScale, to, seconds)};
}

}  // namespace sb
