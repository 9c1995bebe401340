#include "engine/rigidbody.h"

#include "engine/physics_world.h"

namespace sb {

void Rigidbody::Changed() {
  if (world_) world_->BodyChanged(this);
}

// A falling body's speed changes every step and tells no one: only a kinematic body keeps none.
void Rigidbody::Changed(VelocityWrite) {
  if (isKinematic && world_) world_->BodyChanged(this);
}

}  // namespace sb
