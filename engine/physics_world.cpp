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

// Queries reach this far past what they ask for, so rounding at a cell's edge never hides a collider.
constexpr float kQueryMargin = 1e-3f;

Bounds Around(Vec3 c, float r) {
  float reach = r + kQueryMargin;
  return {c - Vec3{reach, reach, reach}, c + Vec3{reach, reach, reach}};
}

}  // namespace

bool PhysicsWorld::BySequence(const Collider* a, const Collider* b) { return a->sequence_ < b->sequence_; }

void PhysicsWorld::Register(Component* c) {
  if (auto* collider = c->AsCollider()) {
    collider->body_ = c->gameObject().GetComponent<Rigidbody>();
    collider->world_ = this;
    collider->sequence_ = nextSequence_++;
    c->transform().colliders_.push_back(collider);
    colliders_.push_back(collider);
  } else if (auto* body = c->AsRigidbody()) {
    bodies_.push_back(body);
    body->world_ = this;
    BodyChanged(body);
    for (Collider* other : c->transform().colliders_) other->body_ = body;
  }
}

void PhysicsWorld::Unregister(Component* c) {
  if (auto* collider = c->AsCollider()) {
    Unlist(collider);
    if (collider->queued_) std::erase(refile_, collider);
    collider->queued_ = false;
    collider->world_ = nullptr;
    std::erase(c->transform().colliders_, collider);
    std::erase(colliders_, collider);
    auto involves = [collider](const Pair& p) { return p.first == collider || p.second == collider; };
    std::erase_if(contacts_, involves);
  } else if (auto* body = c->AsRigidbody()) {
    std::erase(bodies_, body);
    if (body->awaited_) std::erase(changedBodies_, body);
    body->awaited_ = false;
    body->world_ = nullptr;
    body->moving_ = false;
    fallingStale_ = true;
    for (Collider* other : c->transform().colliders_)
      if (other->body_ == body) {
        other->body_ = nullptr;
        Refile(other);
      }
  }
}

void PhysicsWorld::Started(Component* c) {
  if (auto* collider = c->AsCollider())
    List(collider);
  else if (auto* body = c->AsRigidbody())
    BodyChanged(body);
}

void PhysicsWorld::Stopped(Component* c) {
  if (auto* collider = c->AsCollider())
    Unlist(collider);
  else if (auto* body = c->AsRigidbody())
    BodyChanged(body);
}

void PhysicsWorld::BodyChanged(Rigidbody* body) {
  if (body->awaited_) return;
  body->awaited_ = true;
  changedBodies_.push_back(body);
}

void PhysicsWorld::Moved(Collider* c) {
  c->queued_ = true;
  refile_.push_back(c);
}

void PhysicsWorld::ShapeChanged(Collider* c) { Refile(c); }

void PhysicsWorld::Refile(Collider* c) {
  if (c->listed_ == Collider::Listed::None) return;
  Unlist(c);
  List(c);
}

void PhysicsWorld::List(Collider* c) {
  if (!Running(c) || c->listed_ != Collider::Listed::None) return;
  if (c->body_ && c->body_->moving_) {
    moving_.insert(std::upper_bound(moving_.begin(), moving_.end(), c, BySequence), c);
    moversStale_ = true;
    c->listed_ = Collider::Listed::Moving;
    return;
  }
  c->filedAsTrigger_ = c->isTrigger;
  if (c->filedAsTrigger_) {
    c->stillTriggerIndex_ = stillTriggerList_.size();
    stillTriggerList_.push_back(c);
  }
  c->movedBefore_ = false;
  File(c, /*loose=*/false);
  c->listed_ = Collider::Listed::Still;
}

void PhysicsWorld::File(Collider* c, bool loose) {
  c->filedBounds_ = c->WorldBounds();
  c->gridBounds_ = loose ? Loosened(c->filedBounds_) : c->filedBounds_;
  c->filedLoose_ = loose;
  if (c->filedAsTrigger_) FiledTriggerAt(c->gridBounds_);
  c->filedCells_ = StillGrid(c).Insert(
      {c, c->gridBounds_, c->sequence_, {}, c->shape() == ColliderShape::Box, loose, &c->gameObject()});
}

// Room for the box to turn any way about its centre: a cube as wide as its diagonal, and never
// less than the box itself, whatever the rounding.
Bounds PhysicsWorld::Loosened(const Bounds& b) {
  Vec3 centre = (b.min + b.max) * 0.5f;
  float r = Vec3::Magnitude(b.max - centre);
  Vec3 reach{r, r, r};
  Bounds loose{centre - reach, centre + reach};
  loose.min = {std::min(loose.min.x, b.min.x), std::min(loose.min.y, b.min.y), std::min(loose.min.z, b.min.z)};
  loose.max = {std::max(loose.max.x, b.max.x), std::max(loose.max.y, b.max.y), std::max(loose.max.z, b.max.z)};
  return loose;
}

void PhysicsWorld::Unlist(Collider* c) {
  if (c->listed_ == Collider::Listed::Still) {
    StillGrid(c).Remove(c, c->filedCells_);
    if (c->filedAsTrigger_) {
      UnfiledTriggerAt(c->gridBounds_);
      Collider* last = stillTriggerList_.back();
      stillTriggerList_[c->stillTriggerIndex_] = last;
      last->stillTriggerIndex_ = c->stillTriggerIndex_;
      stillTriggerList_.pop_back();
    }
  } else if (c->listed_ == Collider::Listed::Moving) {
    std::erase(moving_, c);
    moversStale_ = true;
  }
  c->listed_ = Collider::Listed::None;
}

void PhysicsWorld::FileMoved() {
  for (Collider* c : refile_) {
    c->queued_ = false;
    if (c->listed_ != Collider::Listed::Still) continue;
    const Bounds& now = c->WorldBounds();
    // Something that moves in place (a diamond spinning on its tile) stays filed where it is, so
    // long as it stays within the room it was given; only its bounds are kept.
    if (c->filedLoose_ && c->gridBounds_.Encloses(now)) {
      c->filedBounds_ = now;
      continue;
    }
    StillGrid(c).Remove(c, c->filedCells_);
    if (c->filedAsTrigger_) UnfiledTriggerAt(c->gridBounds_);
    // Its first move (a tile put in its place) files it as tightly as ever; moving again shows it
    // to be something that moves in place.
    File(c, /*loose=*/c->movedBefore_);
    c->movedBefore_ = true;
  }
  refile_.clear();
}

// The floor is kept with the number of volumes whose bottoms lie at it. The path's tiles share
// one height, so one of them leaving leaves the floor where it is; only the last one there leaving
// sends it to be looked for again.
void PhysicsWorld::FiledTriggerAt(const Bounds& bounds) {
  if (floorStale_) return;  // counted when it is looked for
  if (bounds.min.y < stillTriggerFloor_) {
    stillTriggerFloor_ = bounds.min.y;
    atFloor_ = 1;
  } else if (bounds.min.y == stillTriggerFloor_) {
    ++atFloor_;
  }
}

void PhysicsWorld::UnfiledTriggerAt(const Bounds& bounds) {
  if (!floorStale_ && bounds.min.y == stillTriggerFloor_ && --atFloor_ == 0) floorStale_ = true;
}

float PhysicsWorld::StillTriggerFloor() {
  if (!floorStale_) return stillTriggerFloor_;
  floorStale_ = false;
  stillTriggerFloor_ = std::numeric_limits<float>::infinity();
  atFloor_ = 0;
  for (const Collider* c : stillTriggerList_) FiledTriggerAt(c->gridBounds_);
  return stillTriggerFloor_;
}

void PhysicsWorld::Reclassify(Rigidbody& body) {
  for (Collider* c : body.transform().colliders_)
    if (c->body_ == &body) Refile(c);
}

void PhysicsWorld::Step(Scene& scene, float dt) {
  // The bounds of everything that stands still, as the step starts: a volume carried down by a
  // falling parent is met where it stood when the step began.
  FileMoved();
  SettleChangedBodies();
  for (Rigidbody* body : Falling()) Integrate(*body, dt);
  for (Collider* c : moving_)
    if (c->shape() == ColliderShape::Sphere && !c->isTrigger)
      ResolveRestingContacts(*c->attachedRigidbody(), static_cast<SphereCollider&>(*c));
  SortMovers();
  ReportChanges(scene);
}

void PhysicsWorld::SettleChangedBodies() {
  for (Rigidbody* body : changedBodies_) {
    // A kinematic body keeps no speed, so a tile released again starts its fall from rest. It is
    // zeroed while the body is still awaited, so the write does not queue it again.
    if (body->isKinematic) body->velocity = Vec3::Zero();
    body->awaited_ = false;
    bool moving = IsMoving(body);
    if (moving == body->moving_) continue;
    body->moving_ = moving;
    Reclassify(*body);
    fallingStale_ = true;
  }
  changedBodies_.clear();
}

const std::vector<Rigidbody*>& PhysicsWorld::Falling() {
  if (fallingStale_) {
    falling_.clear();
    for (Rigidbody* body : bodies_)
      if (body->moving_) falling_.push_back(body);
    fallingStale_ = false;
  }
  return falling_;
}

void PhysicsWorld::Integrate(Rigidbody& body, float dt) {
  if (body.useGravity) body.velocity += gravity * dt;
  body.transform().TranslateWorld(body.velocity.get() * dt);
  if (Vec3::SqrMagnitude(body.angularVelocity) > 0) body.transform().Rotate(body.angularVelocity * dt);
}

void PhysicsWorld::SolidBoxesNear(const Bounds& area, const GameObject* except) {
  near_.clear();
  stillSolids_.ForEachNear(area, [&](const ColliderGrid::Filed& e) {
    if (e.box && e.object != except) near_.push_back(&e);
  });
  std::sort(near_.begin(), near_.end(),
            [](const ColliderGrid::Filed* a, const ColliderGrid::Filed* b) { return a->sequence < b->sequence; });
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
  SolidBoxesNear(Around(c, r), &body.gameObject());
  for (const ColliderGrid::Filed* box : near_) {
    const Bounds& b = Exact(*box);
    // Far away on the ground plane: neither standing on it nor touching its sides.
    if (c.x < b.min.x - r || c.x > b.max.x + r || c.z < b.min.z - r || c.z > b.max.z + r) continue;
    bool overFootprint = c.x > b.min.x && c.x < b.max.x && c.z > b.min.z && c.z < b.max.z;
    if (overFootprint && c.y > b.max.y - r && c.y - r < b.max.y) {
      // Standing on the top face: lift straight up, so a ball rolls across tile seams smoothly.
      if (body.velocity.get().y < 0) body.velocity = {body.velocity.get().x, 0, body.velocity.get().z};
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

void PhysicsWorld::SortMovers() {
  if (moversStale_ || !RefreshMovers()) ListMovers();
  // Falling things spread out in height as they fall: sorted by their bottoms, a mover meets only
  // the few volumes at its own height. Their order changes little from step to step, so the last
  // step's order is put right by insertion.
  std::vector<Mover>& v = movingTriggers_;
  auto lower = [](const Mover& a, const Mover& b) { return a.bounds.min.y < b.bounds.min.y; };
  for (size_t i = 1; i < v.size(); ++i) {
    if (!lower(v[i], v[i - 1])) continue;
    Mover m = v[i];
    size_t j = i;
    for (; j > 0 && lower(m, v[j - 1]); --j) v[j] = v[j - 1];
    v[j] = m;
  }
}

bool PhysicsWorld::RefreshMovers() {
  tallestTrigger_ = 0;
  for (Mover& m : movers_) m.bounds = m.collider->WorldBounds();
  for (Mover& t : unsortedTriggers_) t.bounds = t.collider->WorldBounds();
  for (Mover& t : movingTriggers_) {
    t.bounds = t.collider->WorldBounds();
    if (!std::isfinite(t.bounds.min.y) || !std::isfinite(t.bounds.max.y)) return false;
    tallestTrigger_ = std::max(tallestTrigger_, t.bounds.max.y - t.bounds.min.y);
  }
  return unsortedTriggers_.empty();  // one that is finite again takes its place by height
}

void PhysicsWorld::ListMovers() {
  moversStale_ = false;
  movers_.clear();
  movingTriggers_.clear();
  unsortedTriggers_.clear();
  tallestTrigger_ = 0;
  for (Collider* c : moving_) {
    Mover m{c, c->WorldBounds(), &c->gameObject(), c->shape() == ColliderShape::Box};
    if (!c->isTrigger) {
      movers_.push_back(m);
      continue;
    }
    if (!std::isfinite(m.bounds.min.y) || !std::isfinite(m.bounds.max.y)) {
      unsortedTriggers_.push_back(m);  // no place in an order by height
      continue;
    }
    movingTriggers_.push_back(m);
    tallestTrigger_ = std::max(tallestTrigger_, m.bounds.max.y - m.bounds.min.y);
  }
}

void PhysicsWorld::FindContacts(std::vector<Pair>& out) {
  out.clear();
  const float floor = StillTriggerFloor();
  for (Mover& mover : movers_) {
    const size_t first = out.size();
    if (mover.collider->shape() == ColliderShape::Sphere) {
      const auto& sphere = static_cast<const SphereCollider&>(*mover.collider);
      const Vec3 sc = sphere.WorldCenter();
      const float sr = sphere.WorldRadius();
      ContactsOf(mover, floor, [sc, sr](const Collider* trigger, const Bounds& bounds, bool box) {
        return box ? Vec3::SqrMagnitude(bounds.Closest(sc) - sc) <= sr * sr : trigger->OverlapsSphere(sc, sr);
      }, out);
    } else {
      ContactsOf(mover, floor, [](const Collider*, const Bounds&, bool) { return true; }, out);
    }
    // Movers come in creation order, so putting each one's few volumes in order orders the whole list.
    if (out.size() - first > 1) std::sort(out.begin() + first, out.end(), ByCreation);
  }
}

template <class Meets>
void PhysicsWorld::ContactsOf(Mover& mover, float floor, Meets&& meets, std::vector<Pair>& out) {
  // Kept apart from the lists: a pair added to out must not make the loops read the mover again.
  Collider* const self = mover.collider;
  const Bounds area = mover.bounds;
  const GameObject* const object = mover.object;
  auto test = [&](Collider* trigger, const Bounds& bounds, const GameObject* owner, bool box) {
    if (bounds.Overlaps(area) && owner != object && meets(trigger, bounds, box)) out.emplace_back(self, trigger);
  };
  // Written so that a mover's bounds of NaN still ask the grid.
  if (!(area.max.y < floor))
    stillTriggers_.ForEachNear(area, [&](const ColliderGrid::Filed& e) { test(e.collider, Exact(e), e.object, e.box); });
  for (const Mover& t : unsortedTriggers_) test(t.collider, t.bounds, t.object, t.box);
  // Volumes whose bottoms lie within the tallest volume's height below the mover's bottom, up to its top.
  const Mover* t = movingTriggers_.data() + FirstVolumeFrom(mover, area.min.y - tallestTrigger_);
  const Mover* const end = movingTriggers_.data() + movingTriggers_.size();
  for (; t != end && t->bounds.min.y <= area.max.y; ++t) test(t->collider, t->bounds, t->object, t->box);
}

// The volumes' bottoms are finite and in order. Where y is NaN this may differ from a binary
// search, but then so is the mover's bottom, and a mover with a NaN bottom overlaps nothing.
size_t PhysicsWorld::FirstVolumeFrom(Mover& mover, float y) const {
  const std::vector<Mover>& v = movingTriggers_;
  size_t i = std::min(mover.firstVolume, v.size());
  while (i > 0 && v[i - 1].bounds.min.y >= y) --i;
  while (i < v.size() && v[i].bounds.min.y < y) ++i;
  return mover.firstVolume = i;
}

// Pairs in the order their colliders were made, not where they lie in memory: the order of
// enter and exit calls must not depend on what the process allocated before (a re-play among
// others), or the same inputs would give another run.
// Registration numbers follow the scene's creation order among colliders, and are read here
// without a call.
bool PhysicsWorld::ByCreation(const Pair& a, const Pair& b) {
  if (a.first != b.first) return a.first->sequence_ < b.first->sequence_;
  return a.second->sequence_ < b.second->sequence_;
}

void PhysicsWorld::ReportChanges(Scene& scene) {
  FindContacts(nextContacts_);
  if (nextContacts_ == contacts_) return;  // most steps: every pair that touched still does
  // Exits first (pairs that were touching and are not now), then enters.
  changes_.clear();
  std::set_difference(contacts_.begin(), contacts_.end(), nextContacts_.begin(), nextContacts_.end(),
                      std::back_inserter(changes_), ByCreation);
  size_t exits = changes_.size();
  std::set_difference(nextContacts_.begin(), nextContacts_.end(), contacts_.begin(), contacts_.end(),
                      std::back_inserter(changes_), ByCreation);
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

bool PhysicsWorld::Hittable(const Collider* c, uint32_t layerMask) const {
  if (!Running(c) || (c->isTrigger && !queriesHitTriggers)) return false;
  return (layerMask & (1u << c->gameObject().layer)) != 0;
}

bool PhysicsWorld::Raycast(Vec3 origin, Vec3 direction, RaycastHit* hit, float maxDistance, uint32_t layerMask) {
  Vec3 dir = Vec3::Normalize(direction);
  FileMoved();
  // A straight-down (or up) ray meets only what stands over its point, so only that cell is asked.
  bool vertical = std::abs(dir.x) < 1e-8f && std::abs(dir.z) < 1e-8f && dir.y != 0;
  return vertical ? RaycastDown(origin, dir, hit, maxDistance, layerMask)
                  : RaycastAll(origin, dir, hit, maxDistance, layerMask);
}

bool PhysicsWorld::RaycastAll(Vec3 origin, Vec3 dir, RaycastHit* hit, float maxDistance, uint32_t layerMask) const {
  float best = maxDistance;
  Collider* bestCollider = nullptr;
  for (Collider* c : colliders_) {
    if (!Hittable(c, layerMask)) continue;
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

bool PhysicsWorld::RaycastDown(Vec3 origin, Vec3 dir, RaycastHit* hit, float maxDistance, uint32_t layerMask) {
  float best = maxDistance;
  Collider* bestCollider = nullptr;
  auto consider = [&](Collider* c) {
    if (!Hittable(c, layerMask)) return;
    float t = c->Raycast(origin, dir);
    if (t < 0 || t > best) return;
    // The nearest hit; of equal ones the last created, as a walk over every collider in order finds.
    if (bestCollider && t == best && c->sequence_ < bestCollider->sequence_) return;
    best = t;
    bestCollider = c;
  };
  Bounds point = Around(origin, 0);
  auto overPoint = [&](const ColliderGrid::Filed& e) {
    const Bounds& b = Exact(e);
    if (point.max.x >= b.min.x && point.min.x <= b.max.x && point.max.z >= b.min.z && point.min.z <= b.max.z)
      consider(e.collider);
  };
  stillSolids_.ForEachNear(point, overPoint);
  stillTriggers_.ForEachNear(point, overPoint);
  for (Collider* c : moving_) consider(c);
  if (!bestCollider) return false;
  if (hit) *hit = RaycastHit{bestCollider, origin + dir * best, best};
  return true;
}

bool Physics::Raycast(Vec3 origin, Vec3 direction, RaycastHit* hit, float maxDistance, uint32_t layerMask) {
  return Scene::Current().physics().Raycast(origin, direction, hit, maxDistance, layerMask);
}

}  // namespace sb
