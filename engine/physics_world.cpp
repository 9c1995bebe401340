#include "engine/physics_world.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/collider.h"
#include "engine/game_object.h"
#include "engine/rigidbody.h"
#include "engine/scene.h"
#include "engine/transform.h"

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

void PhysicsWorld::Register(Component* c) {
  if (auto* collider = c->AsCollider()) {
    collider->body_ = c->gameObject().GetComponent<Rigidbody>();
    collider->world_ = this;
    c->transform().colliders_.push_back(collider);
  } else if (auto* body = c->AsRigidbody()) {
    bodies_.push_back(body);
    body->world_ = this;
    body->order_ = nextBodyOrder_++;
    BodyChanged(body);
    for (Collider* other : c->transform().colliders_) other->body_ = body;
  }
}

void PhysicsWorld::Unregister(Component* c) {
  if (auto* collider = c->AsCollider()) {
    Unlist(collider);
    collider->world_ = nullptr;
    std::erase(c->transform().colliders_, collider);
    auto involves = [collider](const Pair& p) { return p.first == collider || p.second == collider; };
    std::erase_if(contacts_, involves);
  } else if (auto* body = c->AsRigidbody()) {
    std::erase(bodies_, body);
    if (body->awaited_) std::erase(changedBodies_, body);
    body->awaited_ = false;
    body->world_ = nullptr;
    if (std::exchange(body->moving_, false)) Land(body);
    for (Collider* other : c->transform().colliders_)
      if (other->body_ == body) {
        other->body_ = nullptr;
        Refile(other);
      }
  }
}

void PhysicsWorld::Started(Component* c) {
  if (auto* collider = c->AsCollider())
    ListLater(collider);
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

void PhysicsWorld::MovedUnfiled(Collider* c) {
  if (!c->awaitingList_) List(c);
}

void PhysicsWorld::ShapeChanged(Collider* c) { Refile(c); }

void PhysicsWorld::Refile(Collider* c) {
  Unlist(c);
  List(c);
}

void PhysicsWorld::List(Collider* c) {
  if (!Running(c) || c->proxy_ != kNullProxy) return;
  ProxyLayer layer = c->body_ && c->body_->moving_ ? ProxyLayer::Dynamic
                     : c->isTrigger                ? ProxyLayer::StaticSensor
                                                   : ProxyLayer::StaticSolid;
  c->proxy_ = broadPhase_.CreateProxy(c, layer, c->order_);
}

void PhysicsWorld::ListLater(Collider* c) {
  if (c->awaitingList_ || c->proxy_ != kNullProxy || !Running(c)) return;
  c->awaitingList_ = true;
  started_.push_back(c);
}

void PhysicsWorld::ListStarted() {
  for (Collider* c : started_) {
    c->awaitingList_ = false;
    List(c);
  }
  started_.clear();
}

void PhysicsWorld::Unlist(Collider* c) {
  if (std::exchange(c->awaitingList_, false)) std::erase(started_, c);
  if (c->proxy_ == kNullProxy) return;
  broadPhase_.DestroyProxy(c->proxy_);
  c->proxy_ = kNullProxy;
}

void PhysicsWorld::FreshenBelow(const Transform& t) {
  for (const Transform* child : t.children_) {
    for (const Collider* c : child->colliders_)
      if (c->proxy_ != kNullProxy) broadPhase_.Freshen(c->proxy_);
    FreshenBelow(*child);
  }
}

ProxyId PhysicsWorld::CarriedSensorOf(Rigidbody* body) {
  for (Collider* c : body->transform().colliders_)
    if (c->body_ == body && c->isTrigger && c->shape() == ColliderShape::Box && c->proxy_ != kNullProxy &&
        broadPhase_.Get(c->proxy_).layer == ProxyLayer::Dynamic) {
      broadPhase_.Carry(c->proxy_, body);
      return c->proxy_;
    }
  return kNullProxy;
}

void PhysicsWorld::Drop(Rigidbody* body) {
  Faller f{body, CarriedSensorOf(body)};
  auto byOrder = [](const Faller& a, const Faller& b) { return a.body->order_ < b.body->order_; };
  falling_.insert(std::upper_bound(falling_.begin(), falling_.end(), f, byOrder), f);
}

void PhysicsWorld::Land(Rigidbody* body) {
  std::erase_if(falling_, [body](const Faller& f) { return f.body == body; });
}

void PhysicsWorld::Reclassify(Rigidbody& body) {
  for (Collider* c : body.transform().colliders_)
    if (c->body_ == &body) Refile(c);
}

namespace {

// Out of the step's loop: no falling body of the game spins.
[[gnu::noinline]] void Spin(Transform& t, Vec3 eulerDegrees) { t.Rotate(eulerDegrees); }

}  // namespace

inline void PhysicsWorld::Integrate(const Faller& f, Vec3 fall, float dt) {
  Rigidbody& body = *f.body;
  Vec3 velocity = body.useGravity ? body.Fall(fall) : body.velocity.get();
  Transform& t = body.transform();
  t.TranslateWorld(velocity * dt);
  if (body.spins_) Spin(t, body.angularVelocity.get() * dt);
  if (f.carried != kNullProxy && broadPhase_.CarriedBy(f.carried, &body))
    broadPhase_.MoveCarried(f.carried, t.localPosition.get());
}

void PhysicsWorld::Step(Scene& scene, float dt) {
  // The bounds of everything that stands still, as the step starts: a sensor carried down by a
  // falling parent is met where it stood when the step began.
  ListStarted();
  broadPhase_.UpdateMoved();
  SettleChangedBodies();
  Vec3 fall = gravity * dt;  // the speed gravity adds in the step, the same for every body
  for (const Faller& f : falling_) Integrate(f, fall, dt);
  for (ProxyId id : broadPhase_.DynamicBalls()) {
    const Proxy& p = broadPhase_.Get(id);
    ResolveRestingContacts(*p.collider->attachedRigidbody(), static_cast<SphereCollider&>(*p.collider));
  }
  broadPhase_.UpdateDynamic();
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
    // What it carries is about to move with it, before anything may meet it: bounds left stale
    // are worked out where they stand. (While it falls, what it carries hears of each move.)
    if (moving) FreshenBelow(body->transform());
    Reclassify(*body);
    if (moving)
      Drop(body);
    else
      Land(body);
  }
  changedBodies_.clear();
}

void PhysicsWorld::SolidBoxesNear(const Bounds& area, const GameObject* except) {
  // The ball rolls within the same cells for many steps, and the path's boxes are filed anew
  // every few: until then the query finds what it found.
  NearQuery query{ProxyGrid::CellsOf(area), except, broadPhase_.Version(ProxyLayer::StaticSolid)};
  if (query == nearQuery_) return;
  nearQuery_ = query;
  near_.clear();
  broadPhase_.Query(ProxyLayer::StaticSolid, query.cells, [&](ProxyId id) {
    const Proxy& p = broadPhase_.Get(id);
    if (p.box && p.object != except) near_.push_back({p.sequence, id});
  });
  std::sort(near_.begin(), near_.end(), [](const NearBox& a, const NearBox& b) { return a.sequence < b.sequence; });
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
  for (const NearBox& box : near_) {
    const Bounds& b = broadPhase_.Get(box.id).tight;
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

void PhysicsWorld::FindContacts(std::vector<Pair>& out) {
  out.clear();
  ProxyId sphereOf = kNullProxy;  // the ball whose centre and radius were last worked out
  Vec3 sc;
  float sr = 0;
  for (const ProxyPair& pair : broadPhase_.Pairs()) {
    const Proxy& solid = broadPhase_.Get(pair.solid);
    const Proxy& sensor = broadPhase_.Get(pair.sensor);
    if (!solid.tight.Overlaps(sensor.tight)) continue;
    // A box's bounds are exact; a ball is tested as the ball it is.
    if (!solid.box) {
      if (sphereOf != pair.solid) {
        const auto& sphere = static_cast<const SphereCollider&>(*solid.collider);
        sc = sphere.WorldCenter();
        sr = sphere.WorldRadius();
        sphereOf = pair.solid;
      }
      bool meets = sensor.box ? Vec3::SqrMagnitude(sensor.tight.Closest(sc) - sc) <= sr * sr
                              : sensor.collider->OverlapsSphere(sc, sr);
      if (!meets) continue;
    }
    out.emplace_back(solid.collider, sensor.collider);
  }
}

// Pairs in the order their colliders were made, not where they lie in memory: the order of
// enter and exit calls must not depend on what the process allocated before (a re-play among
// others), or the same inputs would give another run.
bool PhysicsWorld::ByCreation(const Pair& a, const Pair& b) {
  if (a.first != b.first) return a.first->order_ < b.first->order_;
  return a.second->order_ < b.second->order_;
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
    // A sensor switched off in the meantime reports nothing, as engines do.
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
  if (c->isTrigger && !queriesHitTriggers) return false;
  return (layerMask & (1u << c->gameObject().layer)) != 0;
}

bool PhysicsWorld::Raycast(Vec3 origin, Vec3 direction, RaycastHit* hit, float maxDistance, uint32_t layerMask) {
  Vec3 dir = Vec3::Normalize(direction);
  ListStarted();
  broadPhase_.UpdateMoved();
  float best = maxDistance;
  const Proxy* found = nullptr;
  auto consider = [&](ProxyId id) {
    const Proxy& p = broadPhase_.Get(id);
    if (!Hittable(p.collider, layerMask)) return best;
    float t = p.collider->Raycast(origin, dir);
    // The nearest hit; of equal ones the last created, as a walk over every collider in order finds.
    if (t < 0 || t > best || (found && t == best && p.sequence < found->sequence)) return best;
    best = t;
    found = &p;
    return best;
  };
  broadPhase_.CastRay(ProxyLayer::StaticSolid, origin, dir, maxDistance, consider);
  if (queriesHitTriggers) broadPhase_.CastRay(ProxyLayer::StaticSensor, origin, dir, maxDistance, consider);
  // A ray straight up or down meets a falling box only over its footprint: most are passed on
  // that alone, as the box's own cast would pass them, its bounds read once.
  bool vertical = std::abs(dir.x) < BoxCollider::kParallel && std::abs(dir.z) < BoxCollider::kParallel;
  for (ProxyId id : broadPhase_.DynamicSolids()) {
    const Proxy& p = broadPhase_.Get(id);
    if (vertical && p.box) {
      Bounds b = p.collider->BoundsNow();
      if (origin.x < b.min.x || origin.x > b.max.x || origin.z < b.min.z || origin.z > b.max.z) continue;
    }
    consider(id);
  }
  if (queriesHitTriggers)
    for (ProxyId id : broadPhase_.DynamicSensors()) consider(id);
  if (!found) return false;
  if (hit) *hit = RaycastHit{found->collider, origin + dir * best, best};
  return true;
}

bool Physics::Raycast(Vec3 origin, Vec3 direction, RaycastHit* hit, float maxDistance, uint32_t layerMask) {
  return Scene::Current().physics().Raycast(origin, direction, hit, maxDistance, layerMask);
}

}  // namespace sb
