#pragma once
// Colliders: solid shapes that bodies rest on and rays hit, or trigger volumes that report
// enter and exit. Boxes are treated as axis-aligned in the world (their rotated bounds).
#include "engine/component.h"
#include "engine/math.h"

namespace sb {

struct Bounds {
  Vec3 min, max;
  bool Overlaps(const Bounds& o) const {
    return min.x <= o.max.x && max.x >= o.min.x && min.y <= o.max.y && max.y >= o.min.y && min.z <= o.max.z &&
           max.z >= o.min.z;
  }
  bool Contains(Vec3 p) const {
    return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y && p.z >= min.z && p.z <= max.z;
  }
  Vec3 Closest(Vec3 p) const {
    return {std::clamp(p.x, min.x, max.x), std::clamp(p.y, min.y, max.y), std::clamp(p.z, min.z, max.z)};
  }
};

class Rigidbody;

enum class ColliderShape { Box, Sphere };

class Collider : public Component {
 public:
  explicit Collider(ColliderShape shape) : shape_(shape) {}
  ColliderShape shape() const { return shape_; }
  bool isTrigger = false;
  Vec3 center;

  virtual Bounds WorldBounds() const = 0;
  // Distance along a unit ray to the surface, or a negative value for a miss. A ray that starts
  // inside the shape does not hit it.
  virtual float Raycast(Vec3 origin, Vec3 direction) const = 0;
  virtual bool OverlapsSphere(Vec3 c, float r) const = 0;
  Rigidbody* attachedRigidbody() const { return body_; }

 private:
  friend class PhysicsWorld;
  ColliderShape shape_;
  Rigidbody* body_ = nullptr;
};

class BoxCollider : public Collider {
 public:
  BoxCollider() : Collider(ColliderShape::Box) {}
  Vec3 size = Vec3::One();
  Bounds WorldBounds() const override;
  float Raycast(Vec3 origin, Vec3 direction) const override;
  bool OverlapsSphere(Vec3 c, float r) const override;
};

class SphereCollider : public Collider {
 public:
  SphereCollider() : Collider(ColliderShape::Sphere) {}
  float radius = 0.5f;
  Vec3 WorldCenter() const;
  float WorldRadius() const;
  Bounds WorldBounds() const override;
  float Raycast(Vec3 origin, Vec3 direction) const override;
  bool OverlapsSphere(Vec3 c, float r) const override;
};

}  // namespace sb
