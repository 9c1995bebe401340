#include "engine/tween_manager.h"

#include <algorithm>
#include <tweeny/easing.h>

#include "engine/game_object.h"
#include "engine/ui_text.h"

namespace sb {

namespace {

// Here and below: kept in this file, so the pass of every frame takes them in rather than calling them.
float Eased(Ease ease, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  switch (ease) {
    case Ease::InOutBounce:
      // The curve is taken on 0..1 and mapped onto the range here, so any start value works.
      return tweeny::easing::bounceInOut.run(t, 0.0f, 1.0f);
    case Ease::Linear:
      break;
  }
  return tweeny::easing::linear.run(t, 0.0f, 1.0f);
}

// The value at that eased progress, written to the target. Only the components a property uses
// are worked out: an alpha or an x is one of three.
void Apply(TweenProperty property, Object* target, Vec3 from, Vec3 to, float eased) {
  float x = from.x + (to.x - from.x) * eased;
  switch (property) {
    case TweenProperty::Alpha:
      static_cast<Text*>(target)->color.a = x;
      break;
    case TweenProperty::LocalX: {
      Transform& moved = static_cast<GameObject*>(target)->transform;
      moved.localPosition = Vec3{x, moved.localPosition.get().y, moved.localPosition.get().z};
      break;
    }
    case TweenProperty::Scale:
      static_cast<GameObject*>(target)->transform.localScale = from + (to - from) * eased;
      break;
  }
}

}  // namespace

float TweenManager::Evaluate(Ease ease, float t) { return Eased(ease, t); }

uint32_t TweenManager::Add(TweenProperty property, Object* target, Vec3 from, Vec3 to, float seconds) {
  Tween t;
  t.id = ++lastId_;
  t.property = property;
  t.target = Ref<Object>(target);
  t.raw = target;
  t.from = from;
  t.to = to;
  t.duration = seconds;
  t.live = true;
  t.fresh = advancing_;
  addedWhileAdvancing_ = addedWhileAdvancing_ || advancing_;
  // Reuse a finished slot, so a steady stream of tweens does not grow the list.
  for (Tween& slot : tweens_)
    if (!slot.live) {
      slot = std::move(t);
      return slot.id;
    }
  tweens_.push_back(std::move(t));
  return tweens_.back().id;
}

TweenManager::Tween* TweenManager::FindTween(uint32_t id) {
  for (Tween& t : tweens_)
    if (t.live && t.id == id) return &t;
  return nullptr;
}

void TweenManager::SetEase(uint32_t id, Ease ease) {
  if (Tween* t = FindTween(id)) t->ease = ease;
}

void TweenManager::SetOnComplete(uint32_t id, Callback callback) {
  if (Tween* t = FindTween(id)) t->onComplete = std::move(callback);
}

void TweenManager::Advance(float dt) {
  // Tweens added by callbacks during this pass start advancing on the next one.
  advancing_ = true;
  size_t end = tweens_.size();
  for (size_t i = 0; i < end; ++i) {
    if (!tweens_[i].live || tweens_[i].fresh) continue;
    if (!tweens_[i].target) {
      tweens_[i] = Tween{};
      continue;
    }
    Tween& t = tweens_[i];
    t.elapsed += dt;
    float progress = t.duration > 0 ? static_cast<float>(t.elapsed / t.duration) : 1.0f;
    Apply(t.property, t.raw, t.from, t.to, Eased(t.ease, progress));
    if (progress < 1.0f) continue;
    Callback done = std::move(t.onComplete);
    t = Tween{};
    if (done) done();
  }
  advancing_ = false;
  // Finished slots at the end are let go, so later passes do not walk them; Add takes the first
  // free slot or the end, so every tween keeps the place (and the order) it would have had.
  while (!tweens_.empty() && !tweens_.back().live) tweens_.pop_back();
  if (!addedWhileAdvancing_) return;
  addedWhileAdvancing_ = false;
  for (Tween& t : tweens_) t.fresh = false;
}

void TweenManager::Clear() { tweens_.clear(); }

size_t TweenManager::ActiveCount() const {
  return std::count_if(tweens_.begin(), tweens_.end(), [](const Tween& t) { return t.live; });
}

size_t TweenManager::ActiveCountOn(const Object* target) const {
  return std::count_if(tweens_.begin(), tweens_.end(), [&](const Tween& t) { return t.live && t.raw == target; });
}

}  // namespace sb
