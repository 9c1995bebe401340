#include "engine/physics_world.h"

#include <algorithm>
#include <cmath>

#include "engine/collider.h"
#include "engine/game_object.h"
#include "engine/rigidbody.h"
#include "engine/scene.h"

namespace sb {

namespace {

bool Running(const Component* c) { return c->isActiveAndEnabled(); }

bool IsMoving(const Rigidbody* body) { return body && !body->isKinematic && Running(body); }

}  // namespace

void PhysicsWorld::Register(Component* c) {
  if (auto* collider = dynamic_cast<Collider*>(c)) {
    collider->body_ = c->gameObject().GetComponent<Rigidbody>();
    colliders_.push_back(collider);
  } else if (auto* body = dynamic_cast<Rigidbody*>(c)) {
    bodies_.push_back(body);
    for (Collider* other : colliders_)
      if (&other->gameObject() == &c->gameObject()) other->body_ = body;
  }
}

void PhysicsWorld::Unregister(Component* c) {
  if (auto* collider = dynamic_cast<Collider*>(c)) {
    std::erase(colliders_, collider);
    auto involves = [collider](const Pair& p) { return p.first == collider || p.second == collider; };
    std::erase_if(contacts_, involves);
  } else if (auto* body = dynamic_cast<Rigidbody*>(c)) {
    std::erase(bodies_, body);
    for (Collider* other : colliders_)
      if (other->body_ == body) other->body_ = nullptr;
  }
}

void PhysicsWorld::Step(Scene& scene, float dt) {
  Gather();
  for (Rigidbody* body : bodies_) {
    // A kinematic body keeps no speed, so a tile released again starts its fall from rest.
    if (body->isKinematic) body->velocity = Vec3::Zero();
    if (IsMoving(body)) Integrate(*body, dt);
  }
  for (const Entry& e : entries_)
    if (e.moving && e.collider->shape() == ColliderShape::Sphere && !e.collider->isTrigger)
      ResolveRestingContacts(*e.collider->attachedRigidbody(), static_cast<SphereCollider&>(*e.collider));
  RefreshMovingBounds();
  ReportChanges(scene);
}

void PhysicsWorld::Gather() {
  entries_.clear();
  solidStill_.clear();
  triggers_.clear();
  for (Collider* c : colliders_) {
    if (!Running(c)) continue;
    bool moving = IsMoving(c->attachedRigidbody());
    if (c->isTrigger)
      triggers_.push_back(entries_.size());
    else if (!moving && c->shape() == ColliderShape::Box)
      solidStill_.push_back(entries_.size());
    entries_.push_back(Entry{c, c->WorldBounds(), moving});
  }
}

void PhysicsWorld::RefreshMovingBounds() {
  for (Entry& e : entries_)
    if (e.moving) e.bounds = e.collider->WorldBounds();
}

void PhysicsWorld::Integrate(Rigidbody& body, float dt) {
  if (body.useGravity) body.velocity += gravity * dt;
  body.transform().TranslateWorld(body.velocity * dt);
  if (Vec3::SqrMagnitude(body.angularVelocity) > 0) body.transform().Rotate(body.angularVelocity * dt);
}

void PhysicsWorld::ResolveRestingContacts(Rigidbody& body, const SphereCollider& sphere) {
  float r = sphere.WorldRadius();
  Vec3 c = sphere.WorldCenter();
  auto moveBy = [&](Vec3 push) {
    body.transform().TranslateWorld(push);
    c = sphere.WorldCenter();
  };
  // Top faces first: once lifted onto one, the ball clears the edge of the tile it rolls in from,
  // which would otherwise bounce it up at the seam. The other boxes are kept for the side pass.
  otherBoxes_.clear();
  for (size_t index : solidStill_) {
    const Entry& e = entries_[index];
    if (&e.collider->gameObject() == &body.gameObject()) continue;
    const Bounds& b = e.bounds;
    // Far away on the ground plane: neither standing on it nor touching its sides.
    if (c.x < b.min.x - r || c.x > b.max.x + r || c.z < b.min.z - r || c.z > b.max.z + r) continue;
    bool overFootprint = c.x > b.min.x && c.x < b.max.x && c.z > b.min.z && c.z < b.max.z;
    if (overFootprint && c.y > b.max.y - r && c.y - r < b.max.y) {
      // Standing on the top face: lift straight up, so a ball rolls across tile seams smoothly.
      if (body.velocity.y < 0) body.velocity.y = 0;
      moveBy({0, b.max.y + r - c.y, 0});
    } else {
      otherBoxes_.push_back(b);
    }
  }
  for (const Bounds& b : otherBoxes_) {
    Vec3 d = c - b.Closest(c);
    float dist2 = Vec3::SqrMagnitude(d);
    if (dist2 >= r * r || dist2 < 1e-12f) continue;
    float dist = std::sqrt(dist2);
    Vec3 n = d / dist;
    float into = Vec3::Dot(body.velocity, n);
    if (into < 0) body.velocity -= n * into;
    moveBy(n * (r - dist));
  }
}

void PhysicsWorld::FindContacts(std::vector<Pair>& out) const {
  out.clear();
  for (const Entry& mover : entries_) {
    if (!mover.moving || mover.collider->isTrigger) continue;
    const auto* sphere =
        mover.collider->shape() == ColliderShape::Sphere ? static_cast<const SphereCollider*>(mover.collider) : nullptr;
    Vec3 sc = sphere ? sphere->WorldCenter() : Vec3{};
    float sr = sphere ? sphere->WorldRadius() : 0;
    const GameObject* self = &mover.collider->gameObject();
    for (size_t index : triggers_) {
      const Entry& trigger = entries_[index];
      if (!trigger.bounds.Overlaps(mover.bounds) || &trigger.collider->gameObject() == self) continue;
      // Boxes are exact as bounds; a sphere mover is tested against the trigger's own shape.
      bool overlap = !sphere || (trigger.collider->shape() == ColliderShape::Box
                                     ? Vec3::SqrMagnitude(trigger.bounds.Closest(sc) - sc) <= sr * sr
                                     : trigger.collider->OverlapsSphere(sc, sr));
      if (overlap) out.emplace_back(mover.collider, trigger.collider);
    }
  }
  std::sort(out.begin(), out.end());
}

void PhysicsWorld::ReportChanges(Scene& scene) {
  FindContacts(nextContacts_);
  // Exits first (pairs that were touching and are not now), then enters.
  changes_.clear();
  std::set_difference(contacts_.begin(), contacts_.end(), nextContacts_.begin(), nextContacts_.end(),
                      std::back_inserter(changes_));
  size_t exits = changes_.size();
  std::set_difference(nextContacts_.begin(), nextContacts_.end(), contacts_.begin(), contacts_.end(),
                      std::back_inserter(changes_));
  std::swap(contacts_, nextContacts_);
  for (size_t i = 0; i < changes_.size(); ++i) {
    auto [mover, trigger] = changes_[i];
    // A volume switched off in the meantime reports nothing, as engines do.
    if (!Running(mover) || !Running(trigger)) continue;
    if (i < exits) {
      scene.DispatchTriggerExit(*trigger, *mover);
      scene.DispatchTriggerExit(*mover, *trigger);
    } else {
      scene.DispatchTriggerEnter(*trigger, *mover);
      scene.DispatchTriggerEnter(*mover, *trigger);
    }
  }
}

bool PhysicsWorld::Raycast(Vec3 origin, Vec3 direction, RaycastHit* hit, float maxDistance,
                           uint32_t layerMask) const {
  Vec3 dir = Vec3::Normalize(direction);
  float best = maxDistance;
  Collider* bestCollider = nullptr;
  for (Collider* c : colliders_) {
    if (!Running(c) || (c->isTrigger && !queriesHitTriggers)) continue;
    if (!(layerMask & (1u << c->gameObject().layer))) continue;
    float t = c->Raycast(origin, dir);
    if (t >= 0 && t <= best) {
      best = t;
      bestCollider = c;
    }
  }
  if (!bestCollider) return false;
  if (hit) *hit = RaycastHit{bestCollider, origin + dir * best, best};
  return true;
}

bool Physics::Raycast(Vec3 origin, Vec3 direction, RaycastHit* hit, float maxDistance, uint32_t layerMask) {
  return Scene::Current().physics().Raycast(origin, direction, hit, maxDistance, layerMask);
}

}  // namespace sb
