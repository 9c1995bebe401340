#include "engine/transform.h"

#include <algorithm>
#include <utility>

#include "engine/collider.h"
#include "engine/game_object.h"
#include "engine/physics_world.h"

namespace sb {

void Transform::Changed() {
  if (subtreeStale_) {
    if (std::exchange(turnedOnly_, false))
      for (Collider* c : colliders_) c->PlacementChanged();
    return;
  }
  Drop(false);
}

void Transform::TellMoved() {
  if (subtreeStale_ || subtreeMoved_) {
    if (std::exchange(turnedOnly_, false))
      for (Collider* c : colliders_) c->Translated();
    return;
  }
  kept_ &= kTurn;
  subtreeMoved_ = true;
  for (Collider* c : colliders_) c->Translated();
  // A falling tile's own bounds are read every step, its decorations' seldom: their walk is
  // spared until one of them is read again.
  if (belowMoved_) return;
  belowMoved_ = true;
  for (Transform* child : children_) child->Changed(PositionWrite{});
}

void Transform::Changed(RotationWrite) {
  if (subtreeStale_) return;  // its colliders know of a turn, or of more
  Drop(true);
}

void Transform::Drop(bool onlyTurned) {
  kept_ = 0;
  subtreeStale_ = subtreeMoved_ = belowMoved_ = true;
  turnedOnly_ = onlyTurned;
  for (Collider* c : colliders_) onlyTurned ? c->Turned() : c->PlacementChanged();
  // What is below moves however this object changed.
  for (Transform* child : children_) child->Changed();
}

void Transform::MarkFresh() const {
  // This object keeps something now, what is below it not yet; each parent has something kept
  // below it. A flag on an object means one on each of its children, so the walk stops at the
  // first parent without one.
  subtreeStale_ = subtreeMoved_ = turnedOnly_ = false;
  for (const Transform* t = parent_; t && (t->subtreeStale_ || t->subtreeMoved_ || t->belowMoved_); t = t->parent_)
    t->subtreeStale_ = t->subtreeMoved_ = t->belowMoved_ = t->turnedOnly_ = false;
}

const Transform::World& Transform::ComputeWorld() const {
  if (kept_ & kTurn) {
    // Moved only: the position as the full computation below gives it.
    world_.position = parent_ ? parent_->KeptWorld().Apply(localPosition) : localPosition.get();
  } else if (!parent_) {
    world_ = {localPosition, localRotation, localScale};
  } else {
    const World& p = parent_->KeptWorld();
    world_ = {p.Apply(localPosition), p.rotation * localRotation.get(), Vec3::Scale(p.scale, localScale)};
  }
  kept_ |= kWorld | kTurn;
  MarkFresh();
  return world_;
}

Vec3 Transform::position() const {
  // A root's is its local one, kept by nothing: read every frame (the camera reads the ball's),
  // it does not make the next move tell the colliders again.
  if (!parent_) return localPosition;
  if (kept_ & kPosition) return position_;
  // Not the kept world position: a walk through the parents rounds differently, and positions
  // must stay what they always were.
  position_ = parent_->TransformPoint(localPosition);
  kept_ |= kPosition;
  MarkFresh();
  return position_;
}

void Transform::SetPosition(Vec3 world) {
  localPosition = parent_ ? parent_->InverseTransformPoint(world) : world;
}

Quat Transform::rotation() const { return KeptWorld().rotation; }

void Transform::SetRotation(Quat world) {
  localRotation = parent_ ? (parent_->rotation().Inverse() * world).Normalized() : world;
}

Vec3 Transform::lossyScale() const { return KeptWorld().scale; }


Vec3 Transform::TransformPoint(Vec3 local) const {
  Vec3 p = localRotation.get() * Vec3::Scale(localScale, local) + localPosition.get();
  return parent_ ? parent_->TransformPoint(p) : p;
}

Vec3 Transform::InverseTransformPoint(Vec3 world) const {
  Vec3 p = parent_ ? parent_->InverseTransformPoint(world) : world;
  Vec3 r = localRotation.get().Inverse() * (p - localPosition.get());
  const Vec3& s = localScale;
  auto safeDiv = [](float a, float b) { return b != 0 ? a / b : 0.0f; };
  return {safeDiv(r.x, s.x), safeDiv(r.y, s.y), safeDiv(r.z, s.z)};
}

Mat4 Transform::LocalToWorld() const {
  if (kept_ & kMatrix) return matrix_;
  Mat4 local = Mat4::TRS(localPosition, localRotation, localScale);
  matrix_ = parent_ ? parent_->LocalToWorld() * local : local;
  kept_ |= kMatrix;
  MarkFresh();
  return matrix_;
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
  if (newParent == parent_) return;
  Vec3 worldPos = position();
  Quat worldRot = rotation();
  Vec3 worldScale = lossyScale();
  DetachFromParent();
  parent_ = newParent;
  if (parent_) parent_->children_.push_back(this);
  Changed();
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
  Changed();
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
