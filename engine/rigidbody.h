#pragma once
// A physics body: kinematic bodies stay where code puts them; the others fall under gravity
// and rest on solid colliders that are not themselves falling.
#include <cstdint>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/tracked.h"

namespace sb {

class PhysicsWorld;

class Rigidbody : public Component {
  struct VelocityWrite {};
  struct SpinWrite {};

 public:
  Rigidbody() : isKinematic(this, false), velocity(this), angularVelocity(this) {}
  Rigidbody* AsRigidbody() final { return this; }

  // Both written through, so that the physics world looks at a body only when it may have started
  // or stopped falling, or a kinematic one was given a speed to lose.
  Tracked<bool, Rigidbody> isKinematic;
  bool useGravity = true;
  Tracked<Vec3, Rigidbody, VelocityWrite> velocity;
  // Degrees per second about the body's own axes, applied while it is not kinematic. Written
  // through, so that a step asks one flag whether a body spins.
  Tracked<Vec3, Rigidbody, SpinWrite> angularVelocity;

 private:
  friend class PhysicsWorld;
  template <class, class, class>
  friend class Tracked;
  void Changed();
  // A falling body's speed changes every step and tells no one: only a kinematic body keeps none.
  void Changed(VelocityWrite) {
    if (isKinematic) Changed();
  }

  void Changed(SpinWrite) { spins_ = Vec3::SqrMagnitude(angularVelocity.get()) > 0; }
  // Gravity's step of a falling body's speed, by the physics world: a body in its falling list is
  // not kinematic (a body made so leaves the list before the next integration), so the write has
  // no one to tell.
  Vec3 Fall(Vec3 gain) {
    velocity.SetQuietly(velocity.get() + gain);
    return velocity.get();
  }

  PhysicsWorld* world_ = nullptr;
  uint64_t order_ = 0;    // when the physics world took it in: falling bodies go in this order
  bool spins_ = false;
  bool moving_ = false;   // falling, as the physics world last filed its colliders
  bool awaited_ = false;  // waiting for the next step to be looked at
};

}  // namespace sb
