#pragma once
// Bodies under gravity, resting contact of spheres on solid boxes, trigger enter/exit, ray casts.
// Each running collider has a proxy in the broad phase, which keeps what a step needs as colliders
// come, go, switch on or off and move, rather than gathering it again every step.
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "engine/broad_phase.h"
#include "engine/collider.h"
#include "engine/math.h"

namespace sb {

class Collider;
class Component;
class GameObject;
class Rigidbody;
class Scene;

// Layer 2 is the "ignore ray casts" layer; the default query layers are all the others.
constexpr uint32_t kIgnoreRaycastLayer = 2;
constexpr uint32_t kDefaultRaycastLayers = ~(1u << kIgnoreRaycastLayer);

struct RaycastHit {
  Collider* collider = nullptr;
  Vec3 point;
  float distance = 0;
};

class PhysicsWorld {
 public:
  Vec3 gravity{0, -9.81f, 0};
  // Whether ray casts see trigger volumes; off, so a ray finds solid ground only.
  bool queriesHitTriggers = false;

  void Register(Component* c);
  void Unregister(Component* c);
  // A registered component started or stopped running (switched on or off, or its object was).
  void Started(Component* c);
  void Stopped(Component* c);
  void Step(Scene& scene, float dt);
  bool Raycast(Vec3 origin, Vec3 direction, RaycastHit* hit = nullptr,
               float maxDistance = std::numeric_limits<float>::infinity(),
               uint32_t layerMask = kDefaultRaycastLayers);

 private:
  friend class Collider;
  friend class Rigidbody;
  using Pair = std::pair<Collider*, Collider*>;  // (dynamic solid, sensor)

  // From the collider: it moved with no proxy (one may be made now that it is finite again), or
  // its shape changed.
  void MovedUnfiled(Collider* c);
  void ShapeChanged(Collider* c);

  // Makes the collider's proxy, in the layer its body and shape call for, if it is running.
  void List(Collider* c);
  // The same for one that started running, as the next step or ray begins: a tile switched on
  // where it waits and then put on the path is filed once, where it is put.
  void ListLater(Collider* c);
  void ListStarted();
  void Unlist(Collider* c);
  // Takes it out of the broad phase and puts it back as it now is.
  void Refile(Collider* c);
  // From the body: whether it is kinematic, or a kinematic one's speed, was written.
  void BodyChanged(Rigidbody* body);
  // The bodies that may have started or stopped falling since the last step, and the kinematic
  // ones given a speed, seen to; the others are as the last step left them.
  void SettleChangedBodies();
  // A body that started or stopped falling takes its colliders from one layer to the other.
  void Reclassify(Rigidbody& body);
  void FreshenBelow(const Transform& t);
  // A falling body as the step walks it: with the sensor on its own object that its step looks
  // after as it moves it, if it has one.
  struct Faller {
    Rigidbody* body;
    ProxyId carried;
  };
  // Into falling_ in the order bodies were taken in, and out of it.
  void Drop(Rigidbody* body);
  // The sensor box on a body's own object that its step is to look after (a tile's volume), made
  // carried; none if it has none.
  ProxyId CarriedSensorOf(Rigidbody* body);
  void Land(Rigidbody* body);
  void Integrate(const Faller& f, Vec3 fall, float dt);
  void ResolveRestingContacts(Rigidbody& body, const SphereCollider& sphere);
  // The pairs of the broad phase whose colliders touch, in creation order.
  void FindContacts(std::vector<Pair>& out);
  static bool ByCreation(const Pair& a, const Pair& b);
  void ReportChanges(Scene& scene);
  // Into near_: the static solid boxes near an area, but for those of one object, in creation order.
  void SolidBoxesNear(const Bounds& area, const GameObject* except);
  bool Hittable(const Collider* c, uint32_t layerMask) const;

  BroadPhase broadPhase_;
  std::vector<Rigidbody*> bodies_;
  // Of bodies_, those falling as the last step left them, in the order they were taken in: most
  // bodies rest, and a step walks these alone.
  std::vector<Faller> falling_;
  std::vector<Rigidbody*> changedBodies_;  // to be looked at as the next step starts
  std::vector<Collider*> started_;  // running colliders waiting for their proxies
  uint64_t nextBodyOrder_ = 0;
  std::vector<Pair> contacts_, nextContacts_, changes_;
  // What the last query of solid boxes found, and what it asked: the cells, the object left out
  // and the grid's version.
  struct NearQuery {
    GridCells cells;
    const GameObject* except = nullptr;
    uint64_t version = UINT64_MAX;
    bool operator==(const NearQuery&) const = default;
  };
  NearQuery nearQuery_;
  struct NearBox {
    uint64_t sequence;  // its collider's creation order, which they are taken in
    ProxyId id;
  };
  std::vector<NearBox> near_;
  std::vector<Bounds> otherBoxes_;   // solid boxes a ball is not standing on, kept between the two passes
};

inline void Collider::Translated() {
  boundsStale_ = true;
  if (!world_) return;
  // What stands still waits to be looked at again; a collider with no proxy may get one now.
  if (proxy_ != kNullProxy)
    world_->broadPhase_.BufferMove(proxy_);
  else
    world_->MovedUnfiled(this);
}

inline void Collider::Turned() {
  boundsStale_ = shapeStale_ = true;
  if (!world_) return;
  if (proxy_ != kNullProxy)
    world_->broadPhase_.BufferTurn(proxy_);
  else
    world_->MovedUnfiled(this);
}

// The ray casts of the current scene, as game code calls them.
class Physics {
 public:
  static bool Raycast(Vec3 origin, Vec3 direction, RaycastHit* hit = nullptr,
                      float maxDistance = std::numeric_limits<float>::infinity(),
                      uint32_t layerMask = kDefaultRaycastLayers);
};

}  // namespace sb
