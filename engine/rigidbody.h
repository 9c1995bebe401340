#pragma once
// A physics body: kinematic bodies stay where code puts them; the others fall under gravity
// and rest on solid colliders that are not themselves falling.
#include "engine/component.h"
#include "engine/math.h"
#include "engine/tracked.h"

namespace sb {

class PhysicsWorld;

class Rigidbody : public Component {
  struct VelocityWrite {};

 public:
  Rigidbody() : isKinematic(this, false), velocity(this) {}
  Rigidbody* AsRigidbody() final { return this; }

  // Both written through, so that the physics world looks at a body only when it may have started
  // or stopped falling, or a kinematic one was given a speed to lose.
  Tracked<bool, Rigidbody> isKinematic;
  bool useGravity = true;
  Tracked<Vec3, Rigidbody, VelocityWrite> velocity;
  // Degrees per second about the body's own axes, applied while it is not kinematic.
  Vec3 angularVelocity;

 private:
  friend class PhysicsWorld;
  template <class, class, class>
  friend class Tracked;
  void Changed();
  // A falling body's speed changes every step and tells no one: only a kinematic body keeps none.
  void Changed(VelocityWrite) {
    if (isKinematic) Changed();
  }

  PhysicsWorld* world_ = nullptr;
  bool moving_ = false;   // falling, as the physics world last filed its colliders
  bool awaited_ = false;  // waiting for the next step to be looked at
};

}  // namespace sb
