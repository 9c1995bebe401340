#pragma once
// Bodies under gravity, resting contact of spheres on solid boxes, trigger enter/exit, ray casts.
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "engine/collider.h"
#include "engine/math.h"

namespace sb {

class Collider;
class Component;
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
  void Step(Scene& scene, float dt);
  bool Raycast(Vec3 origin, Vec3 direction, RaycastHit* hit = nullptr,
               float maxDistance = std::numeric_limits<float>::infinity(),
               uint32_t layerMask = kDefaultRaycastLayers) const;

 private:
  using Pair = std::pair<Collider*, Collider*>;  // (moving collider, trigger volume)
  // A running collider as this step sees it; bounds are computed once a step.
  struct Entry {
    Collider* collider;
    Bounds bounds;
    bool moving;  // on a body under gravity
  };
  void Gather();
  void Integrate(Rigidbody& body, float dt);
  void ResolveRestingContacts(Rigidbody& body, const SphereCollider& sphere);
  void RefreshMovingBounds();
  void FindContacts(std::vector<Pair>& out) const;
  void ReportChanges(Scene& scene);

  std::vector<Collider*> colliders_;
  std::vector<Rigidbody*> bodies_;
  std::vector<Pair> contacts_, nextContacts_, changes_;
  std::vector<Bounds> otherBoxes_;
  std::vector<Entry> entries_;      // every running collider, this step
  std::vector<size_t> solidStill_;  // entries: solid boxes that stay put (what a ball rests on)
  std::vector<size_t> triggers_;    // entries: trigger volumes  // solid boxes a ball is not standing on, kept between the two passes
};

// The ray casts of the current scene, as game code calls them.
class Physics {
 public:
  static bool Raycast(Vec3 origin, Vec3 direction, RaycastHit* hit = nullptr,
                      float maxDistance = std::numeric_limits<float>::infinity(),
                      uint32_t layerMask = kDefaultRaycastLayers);
};

}  // namespace sb
