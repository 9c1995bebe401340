#include "engine/collider.h"

#include <cmath>
#include <limits>

#include "engine/game_object.h"
#include "engine/physics_world.h"

namespace sb {

const Bounds& Collider::ComputeBounds() const {
  // Boxes are nearly all of them: their bounds without a virtual call.
  bounds_ = shape_ == ColliderShape::Box ? static_cast<const BoxCollider*>(this)->ComputeWorldBounds()
                                         : ComputeWorldBounds();
  boundsStale_ = false;
  return bounds_;
}

void Collider::Changed() {
  boundsStale_ = shapeStale_ = true;
  if (world_) world_->ShapeChanged(this);
}

void Collider::PlacementChanged() {
  shapeStale_ = true;
  if (world_ && proxy_ != kNullProxy) world_->broadPhase_.ForgetRoom(proxy_);
  Translated();
}

Bounds Collider::TurnReach() const {
  Vec3 pivot = transform().WorldPlacement().position;
  float reach = std::numeric_limits<float>::infinity();  // a ball's centre may lie off the pivot: no promise
  if (shape_ == ColliderShape::Box) {
    const auto& box = static_cast<const BoxCollider&>(*this);
    // A little over: the bounds at any angle, rounded as they are worked out, stay inside.
    reach = (Vec3::Magnitude(box.offset_) + Vec3::Magnitude(box.extent_)) * 1.0001f + 1e-4f;
  }
  return {pivot - Vec3{reach, reach, reach}, pivot + Vec3{reach, reach, reach}};
}

bool Collider::RoomInside(const Bounds& fat, Bounds* room) const {
  if (shape_ != ColliderShape::Box || shapeStale_ || transform().parent()) return false;
  const auto& box = static_cast<const BoxCollider&>(*this);
  // Per axis, each bound grows with the position however it rounds, so the room's edges are found
  // from a first guess by stepping to the neighbouring float until the bound at the edge holds.
  auto edge = [](float guess, auto holds, float inward) {
    for (int tries = 0; tries < 16 && std::isfinite(guess); ++tries, guess = std::nextafter(guess, inward))
      if (holds(guess)) return guess;
    return std::numeric_limits<float>::quiet_NaN();
  };
  auto axis = [&](float fatMin, float fatMax, float offset, float extent, float* lo, float* hi) {
    constexpr float kUp = std::numeric_limits<float>::infinity();
    *lo = edge((fatMin + extent) - offset, [&](float at) { return (at + offset) - extent >= fatMin; }, kUp);
    *hi = edge((fatMax - extent) - offset, [&](float at) { return (at + offset) + extent <= fatMax; }, -kUp);
    return *lo <= *hi;  // false for NaN too
  };
  return axis(fat.min.x, fat.max.x, box.offset_.x, box.extent_.x, &room->min.x, &room->max.x) &&
         axis(fat.min.y, fat.max.y, box.offset_.y, box.extent_.y, &room->min.y, &room->max.y) &&
         axis(fat.min.z, fat.max.z, box.offset_.z, box.extent_.z, &room->min.z, &room->max.z);
}

Bounds BoxCollider::ComputeWorldBounds() const {
  const Transform::World& w = transform().WorldPlacement();
  // After a plain move the offset and half extents still hold, so only the position is added anew.
  if (shapeStale_) {
    offset_ = w.rotation * Vec3::Scale(w.scale, center);
    extent_ = HalfExtents(w, size);
    shapeStale_ = false;
  }
  // As World::Apply(center) adds them.
  Vec3 c = w.position + offset_;
  return {c - extent_, c + extent_};
}

Vec3 BoxCollider::HalfExtents(const Transform::World& w, Vec3 z) {
  Vec3 s = w.scale;
  Vec3 h = {std::abs(s.x * z.x) * 0.5f, std::abs(s.y * z.y) * 0.5f, std::abs(s.z * z.z) * 0.5f};
  const Quat& q = w.rotation;
  if (q.x == 0 && q.y == 0 && q.z == 0) return h;  // unrotated: most tiles
  // Rotated half extents: |R| h. A spinning diamond's are worked out every frame; the signs of
  // zeros the short forms may differ in are dropped by the absolute values below.
  bool finite = std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
  Vec3 ax = finite ? q.RotatedX() : q * Vec3{1, 0, 0};
  Vec3 ay = finite ? q.RotatedY() : q * Vec3{0, 1, 0};
  Vec3 az = finite ? q.RotatedZ() : q * Vec3{0, 0, 1};
  return {std::abs(ax.x) * h.x + std::abs(ay.x) * h.y + std::abs(az.x) * h.z,
          std::abs(ax.y) * h.x + std::abs(ay.y) * h.y + std::abs(az.y) * h.z,
          std::abs(ax.z) * h.x + std::abs(ay.z) * h.y + std::abs(az.z) * h.z};
}

float BoxCollider::Raycast(Vec3 origin, Vec3 direction) const {
  // Not kept: a ray meets each falling tile, whose bounds the next step leaves behind.
  const Bounds b = BoundsNow();
  if (b.Contains(origin)) return -1;
  float tmin = 0, tmax = std::numeric_limits<float>::infinity();
  const float o[3] = {origin.x, origin.y, origin.z};
  const float d[3] = {direction.x, direction.y, direction.z};
  const float lo[3] = {b.min.x, b.min.y, b.min.z};
  const float hi[3] = {b.max.x, b.max.y, b.max.z};
  for (int i = 0; i < 3; ++i) {
    if (std::abs(d[i]) < kParallel) {
      if (o[i] < lo[i] || o[i] > hi[i]) return -1;
      continue;
    }
    float t1 = (lo[i] - o[i]) / d[i], t2 = (hi[i] - o[i]) / d[i];
    if (t1 > t2) std::swap(t1, t2);
    tmin = std::max(tmin, t1);
    tmax = std::min(tmax, t2);
    if (tmin > tmax) return -1;
  }
  return tmin;
}

bool BoxCollider::OverlapsSphere(Vec3 c, float r) const {
  const Bounds& b = WorldBounds();
  return Vec3::SqrMagnitude(b.Closest(c) - c) <= r * r;
}

void SphereCollider::KeepShape() const {
  const Transform& t = transform();
  Vec3 s = t.lossyScale();  // kept by the transform, which so tells of the next turn or scaling
  radius_ = radius.get() * std::max({std::abs(s.x), std::abs(s.y), std::abs(s.z)});
  offset_ = t.localRotation.get() * Vec3::Scale(t.localScale, center);
  shapeStale_ = false;
}

Bounds SphereCollider::ComputeWorldBounds() const {
  // Bounds kept must hear of the next move: the transform keeps its placement, and so tells.
  transform().WorldPlacement();
  Vec3 c = WorldCenter();
  float r = WorldRadius();
  return {c - Vec3{r, r, r}, c + Vec3{r, r, r}};
}

float SphereCollider::Raycast(Vec3 origin, Vec3 direction) const {
  Vec3 c = WorldCenter();
  float r = WorldRadius();
  Vec3 m = origin - c;
  float cc = Vec3::Dot(m, m) - r * r;
  if (cc <= 0) return -1;
  float b = Vec3::Dot(m, direction);
  if (b > 0) return -1;
  float disc = b * b - cc;
  if (disc < 0) return -1;
  // The nearer root of t*t + 2bt + cc = 0, which needs a unit direction. Radius 1 with the centre
  // 5 ahead: b = -5, cc = 24, disc = 1, distance 4.
  return -b - std::sqrt(disc);
}

bool SphereCollider::OverlapsSphere(Vec3 c, float r) const {
  float rr = WorldRadius() + r;
  return Vec3::SqrMagnitude(WorldCenter() - c) <= rr * rr;
}

}  // namespace sb
