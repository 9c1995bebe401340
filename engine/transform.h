#pragma once
// Placement of an object: local position, rotation and scale under a parent, and world views of
// them. Moving and rotating "along the object's own axes" is the default, as in editors.
#include <string_view>
#include <vector>

#include "engine/math.h"

namespace sb {

class GameObject;

class Transform {
 public:
  explicit Transform(GameObject* owner) : owner_(owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  Vec3 localPosition;
  Quat localRotation;
  Vec3 localScale = Vec3::One();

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
  World WorldPlacement() const;

  Vec3 TransformPoint(Vec3 local) const;
  Vec3 InverseTransformPoint(Vec3 world) const;
  Vec3 TransformDirection(Vec3 local) const { return rotation() * local; }
  Vec3 forward() const { return TransformDirection(Vec3::Forward()); }
  Vec3 right() const { return TransformDirection(Vec3::Right()); }
  Vec3 up() const { return TransformDirection(Vec3::Up()); }
  Mat4 LocalToWorld() const;

  // Moves by delta measured along the object's own axes.
  void Translate(Vec3 delta) { localPosition += localRotation * delta; }
  void TranslateWorld(Vec3 delta);
  // Rotates by Euler degrees (z, then x, then y) about the object's own axes.
  void Rotate(Vec3 eulerDegrees) { localRotation = (localRotation * Quat::Euler(eulerDegrees)).Normalized(); }

  // Child by a path of names, as "Tile/LeftAttachPoint"; inactive children are found too.
  Transform* Find(std::string_view path) const;
  Transform* FindDirectChild(std::string_view name) const;

 private:
  friend class Scene;
  void DetachFromParent();

  GameObject* owner_;
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
};

}  // namespace sb
