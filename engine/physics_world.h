#pragma once
// Bodies under gravity, resting contact of spheres on solid boxes, trigger enter/exit, ray casts.
// The lists a step needs are kept as colliders come, go, switch on or off and move, rather than
// gathered again every step: what stands still is filed by place, so a ball looks only at what is
// near it.
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "engine/collider.h"
#include "engine/collider_grid.h"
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
  using Pair = std::pair<Collider*, Collider*>;  // (moving collider, trigger volume)

  // From the collider: a still one moved since it was filed (it waits to be filed again), or its
  // shape changed.
  void Moved(Collider* c);
  void ShapeChanged(Collider* c);

  static bool BySequence(const Collider* a, const Collider* b);
  void List(Collider* c);
  // Files a still collider under its bounds of now, or (loose) under room for it to turn in.
  void File(Collider* c, bool loose);
  static Bounds Loosened(const Bounds& b);
  // The bounds of a filed collider as the step began: a loosely filed one keeps them itself.
  static const Bounds& Exact(const ColliderGrid::Filed& e) { return e.loose ? e.collider->filedBounds_ : e.bounds; }
  // Takes it out of its list and files it again, as it now is.
  void Refile(Collider* c);
  void Unlist(Collider* c);
  // Files again, at their bounds of now, the still colliders that moved since they were filed.
  void FileMoved();
  // From the body: whether it is kinematic, or a kinematic one's speed, was written.
  void BodyChanged(Rigidbody* body);
  // The bodies that may have started or stopped falling since the last step, and the kinematic
  // ones given a speed, seen to; the others are as the last step left them.
  void SettleChangedBodies();
  // A body that started or stopped falling takes its colliders from one list to the other.
  void Reclassify(Rigidbody& body);
  // The falling bodies, in the order they were added: most bodies rest, and a step walks these alone.
  const std::vector<Rigidbody*>& Falling();
  void Integrate(Rigidbody& body, float dt);
  void ResolveRestingContacts(Rigidbody& body, const SphereCollider& sphere);
  void FindContacts(std::vector<Pair>& out);
  static bool ByCreation(const Pair& a, const Pair& b);
  void ReportChanges(Scene& scene);
  // Into near_: the still solid boxes near an area, but for those of one object, in creation order.
  void SolidBoxesNear(const Bounds& area, const GameObject* except);
  bool RaycastAll(Vec3 origin, Vec3 dir, RaycastHit* hit, float maxDistance, uint32_t layerMask) const;
  bool RaycastDown(Vec3 origin, Vec3 dir, RaycastHit* hit, float maxDistance, uint32_t layerMask);
  bool Hittable(const Collider* c, uint32_t layerMask) const;

  std::vector<Collider*> colliders_;  // every registered one, in creation order
  std::vector<Rigidbody*> bodies_;
  std::vector<Rigidbody*> falling_;  // of bodies_, those falling as the last step left them
  std::vector<Rigidbody*> changedBodies_;  // to be looked at as the next step starts
  bool fallingStale_ = false;
  std::vector<Pair> contacts_, nextContacts_, changes_;
  // Running colliders that stay put, filed by place: volumes apart from solids, since a contact
  // search asks for the one and a resting ball for the other.
  ColliderGrid stillTriggers_, stillSolids_;
  ColliderGrid& StillGrid(const Collider* c) { return c->filedAsTrigger_ ? stillTriggers_ : stillSolids_; }
  std::vector<Collider*> moving_;    // running colliders on falling bodies, in creation order
  std::vector<Collider*> refile_;    // still ones that moved since they were filed
  // A falling collider as contacts are looked for: its bounds once it has moved this step.
  struct Mover {
    Collider* collider;
    Bounds bounds;
    const GameObject* object;
    bool box;
    // Where this mover's volumes began in the volumes by height last step: they move little, so
    // the place is found again in a step or two from here.
    size_t firstVolume = 0;
  };
  // Into out: the volumes that mover meets, for a test of whether it meets one that its bounds
  // overlap (the exact shape for a ball; nothing more for a box, whose bounds are exact).
  template <class Meets>
  void ContactsOf(Mover& mover, float floor, Meets&& meets, std::vector<Pair>& out);
  // This step's falling colliders, split into movers and volumes, the volumes by height.
  void SortMovers();
  // Of the volumes by height, the first whose bottom is at or above y, found from mover's last one.
  size_t FirstVolumeFrom(Mover& mover, float y) const;
  // The lists as the last step left them, at this step's bounds; false when one must change list.
  bool RefreshMovers();
  void ListMovers();
  bool moversStale_ = true;  // a collider started or stopped falling since the lists were made
  std::vector<Mover> movers_, movingTriggers_, unsortedTriggers_;
  float tallestTrigger_ = 0;
  std::vector<const ColliderGrid::Filed*> near_;  // scratch: what a query found
  // No still volume reaches below this height: a falling tile that has dropped under it meets none
  // of them. Lowered as volumes are filed; looked for again when the last one at the floor leaves.
  float StillTriggerFloor();
  void FiledTriggerAt(const Bounds& bounds);
  void UnfiledTriggerAt(const Bounds& bounds);
  float stillTriggerFloor_ = std::numeric_limits<float>::infinity();
  size_t atFloor_ = 0;  // the filed volumes whose bottoms lie at the floor
  std::vector<Collider*> stillTriggerList_;  // the filed volumes, in no order, for that look
  bool floorStale_ = false;
  uint64_t nextSequence_ = 1;
  std::vector<Bounds> otherBoxes_;   // solid boxes a ball is not standing on, kept between the two passes
};

// The ray casts of the current scene, as game code calls them.
class Physics {
 public:
  static bool Raycast(Vec3 origin, Vec3 direction, RaycastHit* hit = nullptr,
                      float maxDistance = std::numeric_limits<float>::infinity(),
                      uint32_t layerMask = kDefaultRaycastLayers);
};

}  // namespace sb
