#include "engine/component.h"

#include "engine/game_object.h"
#include "engine/scene.h"
#include "engine/time.h"

namespace sb {

Scene& Component::scene() const { return gameObject_->scene(); }

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  if (scene().building()) return;
  if (enabled)
    scene().EnableComponent(this);
  else
    scene().DisableComponent(this);
}

void Component::StartCoroutine(Routine routine) {
  // Like engines do, a component that is not running cannot start a routine.
  if (!enabledState_) return;
  startedRoutine_ = true;
  scene().routines().Start(this, std::move(routine), Time::Clock());
}

void Component::StopAllCoroutines() { scene().routines().StopAll(this); }

}  // namespace sb
