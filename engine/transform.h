#pragma once
// Placement of an object: local position, rotation and scale under a parent, and world views of
// them. Moving and rotating "along the object's own axes" is the default, as in editors.
// World values are kept once computed: a write to a local value or a new parent drops them for
// the object and everything under it, and tells the colliders there that their bounds moved. A
// write to the local position alone keeps the world rotation and scale below (a falling tile only
// moves), so what depends on those alone is not worked out again.
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/math.h"
#include "engine/tracked.h"

namespace sb {

class Collider;
class GameObject;

class Transform {
  struct PositionWrite {};  // a write to localPosition, which leaves world rotation and scale be
  struct RotationWrite {};  // a write to localRotation, which leaves this object's world position and scale be

 public:
  explicit Transform(GameObject* owner) : localPosition(this), localRotation(this), localScale(this, Vec3::One()), owner_(owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  Tracked<Vec3, Transform, PositionWrite> localPosition;
  Tracked<Quat, Transform, RotationWrite> localRotation;
  Tracked<Vec3, Transform> localScale;

  GameObject& gameObject() const { return *owner_; }
  Transform* parent() const { return parent_; }
  const std::vector<Transform*>& children() const { return children_; }
  // Keeps the world placement when worldPositionStays, as engines do by default.
  void SetParent(Transform* newParent, bool worldPositionStays = true);

  Vec3 position() const;
  void SetPosition(Vec3 world);
  Quat rotation() const;
  void SetRotation(Quat world);
  Vec3 lossyScale() const;

  // World position, rotation and scale in one walk up the parents.
  struct World {
    Vec3 position;
    Quat rotation;
    Vec3 scale;
    Vec3 Apply(Vec3 local) const { return position + rotation * Vec3::Scale(scale, local); }
  };
  const World& WorldPlacement() const { return KeptWorld(); }

  Vec3 TransformPoint(Vec3 local) const;
  Vec3 InverseTransformPoint(Vec3 world) const;
  Vec3 TransformDirection(Vec3 local) const { return rotation() * local; }
  Vec3 forward() const { return TransformDirection(Vec3::Forward()); }
  Vec3 right() const { return TransformDirection(Vec3::Right()); }
  Vec3 up() const { return TransformDirection(Vec3::Up()); }
  Mat4 LocalToWorld() const;

  // Moves by delta measured along the object's own axes.
  void Translate(Vec3 delta) { localPosition += localRotation.get() * delta; }
  // A root's world position is its local one: it is moved without reading it back, so the
  // transform of what moves every step (a falling tile, the ball) keeps knowing it is stale, and
  // the next move tells no one again.
  void TranslateWorld(Vec3 delta) {
    if (!parent_) {
      localPosition.SetQuietly(localPosition.get() + delta);
      Changed(PositionWrite{});
    } else {
      SetPosition(position() + delta);
    }
  }
  // Rotates by Euler degrees (z, then x, then y) about the object's own axes.
  void Rotate(Vec3 eulerDegrees) { RotateBy(Quat::Euler(eulerDegrees)); }
  // Rotates by a turn about the object's own axes: one worked out once and applied often.
  void RotateBy(Quat turn) { localRotation = (localRotation.get() * turn).Normalized(); }

  // Child by a path of names, as "Tile/LeftAttachPoint"; inactive children are found too.
  Transform* Find(std::string_view path) const;
  Transform* FindDirectChild(std::string_view name) const;

 private:
  friend class Scene;
  friend class PhysicsWorld;
  template <class, class, class>
  friend class Tracked;

  // Which world values are kept: all of world_, or its rotation and scale alone (kTurn).
  enum Kept : uint8_t { kWorld = 1, kPosition = 2, kMatrix = 4, kTurn = 8 };

  void DetachFromParent();
  // A local value or the parent changed: the kept world values of this subtree are gone.
  void Changed();
  // Only the local position changed: below here, world rotation and scale are still as kept.
  // Inline where it stops at once: a falling tile moves every step, and its first move told all.
  void Changed(PositionWrite) {
    if ((subtreeStale_ || subtreeMoved_) && !turnedOnly_) return;
    TellMoved();
  }
  void TellMoved();
  // Only the local rotation changed: this object's colliders turned where they stand (everything
  // below it moves).
  void Changed(RotationWrite);
  // Drops every kept world value of this subtree and tells its colliders: of a turn in place
  // alone, or of any change.
  void Drop(bool onlyTurned);
  const World& KeptWorld() const { return (kept_ & kWorld) ? world_ : ComputeWorld(); }
  const World& ComputeWorld() const;
  // Something under here was computed again, so a later change must walk down to it.
  void MarkFresh() const;

  GameObject* owner_;
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  std::vector<Collider*> colliders_;  // of this object, told when the placement changes
  mutable World world_;
  mutable Vec3 position_;  // as the walk through each parent's TransformPoint gives it
  mutable Mat4 matrix_;
  mutable uint8_t kept_ = 0;
  // This object and all below it keep nothing and their colliders know: a change stops here.
  mutable bool subtreeStale_ = false;
  // This object and all below it keep no position and their colliders know they moved: a move
  // stops here.
  mutable bool subtreeMoved_ = false;
  // All below this object (not itself) keep no position and their colliders know they moved.
  mutable bool belowMoved_ = false;
  // Of the changes since it last kept anything, its colliders were told only of turns: told of
  // anything else, they must hear of it although the change stops here.
  mutable bool turnedOnly_ = false;
};

}  // namespace sb
