#pragma once
// A physics body: kinematic bodies stay where code puts them; the others fall under gravity
// and rest on solid colliders that are not themselves falling.
#include "engine/component.h"
#include "engine/math.h"

namespace sb {

class Rigidbody : public Component {
 public:
  bool isKinematic = false;
  bool useGravity = true;
  Vec3 velocity;
  // Degrees per second about the body's own axes, applied while it is not kinematic.
  Vec3 angularVelocity;

 private:
  friend class PhysicsWorld;
  bool moving_ = false;  // falling, as the physics world last filed its colliders
};

}  // namespace sb
