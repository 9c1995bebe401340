#include "engine/transform.h"

#include <algorithm>

#include "engine/game_object.h"

namespace sb {

Vec3 Transform::position() const {
  return parent_ ? parent_->TransformPoint(localPosition) : localPosition;
}

void Transform::SetPosition(Vec3 world) {
  localPosition = parent_ ? parent_->InverseTransformPoint(world) : world;
}

Quat Transform::rotation() const { return parent_ ? parent_->rotation() * localRotation : localRotation; }

void Transform::SetRotation(Quat world) {
  localRotation = parent_ ? (parent_->rotation().Inverse() * world).Normalized() : world;
}

Vec3 Transform::lossyScale() const {
  return parent_ ? Vec3::Scale(parent_->lossyScale(), localScale) : localScale;
}

Transform::World Transform::WorldPlacement() const {
  if (!parent_) return {localPosition, localRotation, localScale};
  World p = parent_->WorldPlacement();
  return {p.Apply(localPosition), p.rotation * localRotation, Vec3::Scale(p.scale, localScale)};
}

Vec3 Transform::TransformPoint(Vec3 local) const {
  Vec3 p = localRotation * Vec3::Scale(localScale, local) + localPosition;
  return parent_ ? parent_->TransformPoint(p) : p;
}

Vec3 Transform::InverseTransformPoint(Vec3 world) const {
  Vec3 p = parent_ ? parent_->InverseTransformPoint(world) : world;
  Vec3 r = localRotation.Inverse() * (p - localPosition);
  auto safeDiv = [](float a, float b) { return b != 0 ? a / b : 0.0f; };
  return {safeDiv(r.x, localScale.x), safeDiv(r.y, localScale.y), safeDiv(r.z, localScale.z)};
}

Mat4 Transform::LocalToWorld() const {
  Mat4 local = Mat4::TRS(localPosition, localRotation, localScale);
  return parent_ ? parent_->LocalToWorld() * local : local;
}

void Transform::TranslateWorld(Vec3 delta) { SetPosition(position() + delta); }

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
  if (newParent == parent_) return;
  Vec3 worldPos = position();
  Quat worldRot = rotation();
  Vec3 worldScale = lossyScale();
  DetachFromParent();
  parent_ = newParent;
  if (parent_) parent_->children_.push_back(this);
  if (worldPositionStays) {
    SetPosition(worldPos);
    SetRotation(worldRot);
    Vec3 ps = parent_ ? parent_->lossyScale() : Vec3::One();
    auto safeDiv = [](float a, float b) { return b != 0 ? a / b : 0.0f; };
    localScale = {safeDiv(worldScale.x, ps.x), safeDiv(worldScale.y, ps.y), safeDiv(worldScale.z, ps.z)};
  }
  owner_->RefreshActiveInHierarchy();
}

void Transform::DetachFromParent() {
  if (!parent_) return;
  auto& siblings = parent_->children_;
  siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  parent_ = nullptr;
}

Transform* Transform::FindDirectChild(std::string_view name) const {
  for (Transform* c : children_)
    if (c->owner_->name == name) return c;
  return nullptr;
}

Transform* Transform::Find(std::string_view path) const {
  const Transform* at = this;
  while (!path.empty()) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    at = at->FindDirectChild(part);
    if (!at) return nullptr;
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return const_cast<Transform*>(at);
}

}  // namespace sb
