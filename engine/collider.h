#pragma once
// Colliders: solid shapes that bodies rest on and rays hit, or trigger volumes that report
// enter and exit. Boxes are treated as axis-aligned in the world (their rotated bounds), kept
// until the object's placement or the shape changes.
#include <cstdint>

#include "engine/component.h"
#include "engine/grid_cells.h"
#include "engine/math.h"
#include "engine/tracked.h"
#include "engine/transform.h"

namespace sb {

struct Bounds {
  Vec3 min, max;
  bool Overlaps(const Bounds& o) const {
    return min.x <= o.max.x && max.x >= o.min.x && min.y <= o.max.y && max.y >= o.min.y && min.z <= o.max.z &&
           max.z >= o.min.z;
  }
  bool Encloses(const Bounds& o) const {
    return min.x <= o.min.x && min.y <= o.min.y && min.z <= o.min.z && o.max.x <= max.x && o.max.y <= max.y &&
           o.max.z <= max.z;
  }
  bool Contains(Vec3 p) const {
    return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y && p.z >= min.z && p.z <= max.z;
  }
  Vec3 Closest(Vec3 p) const {
    return {std::clamp(p.x, min.x, max.x), std::clamp(p.y, min.y, max.y), std::clamp(p.z, min.z, max.z)};
  }
};

class ColliderGrid;
class PhysicsWorld;
class Rigidbody;

enum class ColliderShape { Box, Sphere };

class Collider : public Component {
 public:
  explicit Collider(ColliderShape shape) : isTrigger(this, false), center(this), shape_(shape) {}
  ColliderShape shape() const { return shape_; }
  Tracked<bool, Collider> isTrigger;
  Tracked<Vec3, Collider> center;

  const Bounds& WorldBounds() const { return boundsStale_ ? ComputeBounds() : bounds_; }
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
  friend class ColliderGrid;
  friend class Transform;
  template <class, class, class>
  friend class Tracked;
  // Where the physics world keeps a running collider: solid ground and volumes that stay put are
  // filed by place; those on a falling body are looked at every step.
  enum class Listed : uint8_t { None, Still, Moving };

  const Bounds& ComputeBounds() const;
  // The shape changed (size, centre, trigger or not).
  void Changed();
  // The object or one of its parents moved, turned or was scaled.
  void PlacementChanged();
  // The object or one of its parents moved, and only moved.
  void Translated() {
    boundsStale_ = true;
    // Only what is filed by place needs filing again; a falling collider is looked at every step.
    if (world_ && listed_ == Listed::Still && !queued_) MovedWhileFiled();
  }
  void MovedWhileFiled();

  ColliderShape shape_;
  Rigidbody* body_ = nullptr;
  PhysicsWorld* world_ = nullptr;
  mutable Bounds bounds_;
  mutable bool boundsStale_ = true;
  Listed listed_ = Listed::None;
  bool queued_ = false;  // waiting to be filed again where it now is
  Bounds filedBounds_;   // its bounds as last filed: those of the step's start while a step runs
  Bounds gridBounds_;    // what the grid files it under: those bounds, or room around them
  bool filedLoose_ = false;   // filed under room to move in place, once it had moved again
  bool movedBefore_ = false;  // moved since it was listed still
  GridCells filedCells_;  // the grid's cells of gridBounds_
  bool filedAsTrigger_ = false;  // which of the still grids holds it: the volumes' or the solids'
  size_t gridPlace_ = 0;  // where its grid entry lies in its slot, when it is filed in one cell
  size_t stillTriggerIndex_ = 0;  // its place among the physics world's still volumes, when it is one
  uint64_t sequence_ = 0;  // registration order, which is creation order: ties go as they always went
};

class BoxCollider final : public Collider {
 public:
  BoxCollider() : Collider(ColliderShape::Box), size(this, Vec3::One()) {}
  friend class Collider;  // reads a box's bounds without the virtual call
  Tracked<Vec3, Collider> size;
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
  SphereCollider() : Collider(ColliderShape::Sphere), radius(this, 0.5f) {}
  Tracked<float, Collider> radius;
  Vec3 WorldCenter() const;
  float WorldRadius() const;
  float Raycast(Vec3 origin, Vec3 direction) const override;
  bool OverlapsSphere(Vec3 c, float r) const override;

 protected:
  Bounds ComputeWorldBounds() const override;
};

}  // namespace sb
