#pragma once
// Colliders: solid shapes that bodies rest on and rays hit, or trigger volumes that report
// enter and exit. Boxes are treated as axis-aligned in the world (their rotated bounds), kept
// until the object's placement or the shape changes.
#include <cstdint>

#include "engine/bounds.h"
#include "engine/broad_phase.h"
#include "engine/component.h"
#include "engine/math.h"
#include "engine/tracked.h"
#include "engine/transform.h"

namespace sb {

class PhysicsWorld;
class Rigidbody;

enum class ColliderShape { Box, Sphere };

class Collider : public Component {
 public:
  explicit Collider(ColliderShape shape)
      : isTrigger(this, false), entersTriggers(this, true), center(this), shape_(shape) {}
  ColliderShape shape() const { return shape_; }
  Tracked<bool, Collider> isTrigger;
  // Whether this solid, carried by a falling body, enters trigger volumes and is told so (and they
  // of it). Off for a solid that no trigger listens for: the physics then never pairs it with one,
  // and keeps no bounds of it as it falls.
  Tracked<bool, Collider> entersTriggers;
  Tracked<Vec3, Collider> center;

  const Bounds& WorldBounds() const { return boundsStale_ ? ComputeBounds() : bounds_; }
  // The same bounds, not kept: the broad phase reads a falling box and the ball every step, and a
  // shape on an object with no parent is worked out from its local position without making its
  // transform keep (and so tell of) world values that the next step drops again.
  Bounds BoundsNow() const;
  // Distance along a unit ray to the surface, or a negative value for a miss. A ray that starts
  // inside the shape does not hit it.
  virtual float Raycast(Vec3 origin, Vec3 direction) const = 0;
  virtual bool OverlapsSphere(Vec3 c, float r) const = 0;
  Rigidbody* attachedRigidbody() const { return body_; }

 protected:
  Collider* AsCollider() final { return this; }
  virtual Bounds ComputeWorldBounds() const = 0;
  // What the bounds take from all but the world position must be worked out again: set by a
  // change of shape, rotation or scale, not by a move.
  mutable bool shapeStale_ = true;

 private:
  friend class PhysicsWorld;
  friend class BroadPhase;
  friend class Transform;
  template <class, class, class>
  friend class Tracked;

  const Bounds& ComputeBounds() const;
  // The shape changed (size, centre, trigger or not).
  void Changed();
  // The object or one of its parents moved, turned or was scaled.
  void PlacementChanged();
  // The object or one of its parents moved, and only moved. Inline in physics_world.h: falling
  // bodies move every step, and only what stands still has anything to do.
  inline void Translated();
  // The object itself turned, and nothing else changed: its bounds stay within TurnReach().
  inline void Turned();
  // Where its bounds keep, however the object turns where it stands: around the object's world
  // position, as far as the shape's centre and corners reach. Read right after WorldBounds().
  Bounds TurnReach() const;
  // Of a box on an object with no parent, its shape worked out: the local positions of its object
  // at which its bounds, rounded as they are worked out, stay inside `fat`. False for any other
  // collider, or when there is no such position.
  bool RoomInside(const Bounds& fat, Bounds* room) const;

  ColliderShape shape_;
  Rigidbody* body_ = nullptr;
  PhysicsWorld* world_ = nullptr;
  mutable Bounds bounds_;
  mutable bool boundsStale_ = true;
  // Its proxy in the physics world's broad phase, which keeps all the physics knows of it; none
  // while it is not running, or while its bounds are not finite.
  ProxyId proxy_ = kNullProxy;
  bool awaitingList_ = false;  // started running; its proxy is made as the next step or ray begins
};

class BoxCollider final : public Collider {
 public:
  BoxCollider() : Collider(ColliderShape::Box), size(this, Vec3::One()) {}
  friend class Collider;  // reads a box's bounds without the virtual call
  Tracked<Vec3, Collider> size;
  // A ray whose direction along an axis is under this is taken as parallel to that axis.
  static constexpr float kParallel = 1e-8f;
  float Raycast(Vec3 origin, Vec3 direction) const override;
  bool OverlapsSphere(Vec3 c, float r) const override;

 protected:
  Bounds ComputeWorldBounds() const override;

 private:
  static Vec3 HalfExtents(const Transform::World& w, Vec3 size);
  // What the bounds take from all but the world position: a falling tile only moves, so its
  // rotated centre offset and half extents are the same step after step.
  mutable Vec3 offset_, extent_;
};

class SphereCollider final : public Collider {
 public:
  friend class Collider;  // reads a ball's bounds without the virtual call
  SphereCollider() : Collider(ColliderShape::Sphere), radius(this, 0.5f) {}
  Tracked<float, Collider> radius;
  inline Vec3 WorldCenter() const;
  float WorldRadius() const {
    if (shapeStale_) KeepShape();
    return radius_;
  }
  float Raycast(Vec3 origin, Vec3 direction) const override;
  bool OverlapsSphere(Vec3 c, float r) const override;

 protected:
  Bounds ComputeWorldBounds() const override;

 private:
  // What the ball's centre and radius take from all but its position: the ball moves every step and
  // seldom turns or grows, and the physics asks for both several times a step.
  void KeepShape() const;
  mutable Vec3 offset_;  // its centre from its object's position, of an object with no parent
  mutable float radius_ = 0;
};

inline Vec3 SphereCollider::WorldCenter() const {
  const Transform& t = transform();
  if (t.parent()) return t.TransformPoint(center);
  if (shapeStale_) KeepShape();
  // As TransformPoint adds them.
  return t.localPosition.get() + offset_;
}

inline Bounds Collider::BoundsNow() const {
  if (shapeStale_ || !boundsStale_ || transform().parent()) return WorldBounds();
  // As the shapes' ComputeWorldBounds add them: a root's world position is its local one.
  Vec3 at = transform().localPosition.get();
  if (shape_ == ColliderShape::Sphere) {
    const auto& ball = static_cast<const SphereCollider&>(*this);
    Vec3 c = at + ball.offset_;
    float r = ball.radius_;
    return {c - Vec3{r, r, r}, c + Vec3{r, r, r}};
  }
  const auto& box = static_cast<const BoxCollider&>(*this);
  Vec3 c = at + box.offset_;
  return {c - box.extent_, c + box.extent_};
}

}  // namespace sb
