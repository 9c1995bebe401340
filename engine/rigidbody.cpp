/*
 * Passes a body's tracked writes to its physics world, if any.
 */
#include "engine/rigidbody.h"

#include "engine/physics_world.h"

namespace sb {

void Rigidbody::Changed() {
  if (world_) world_->BodyChanged(this);
}

}  // namespace sb
