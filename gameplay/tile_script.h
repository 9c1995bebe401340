#pragma once
// A tile between being placed and being pooled again: the rolls that may hide its diamond, the
// path extended when the ball leaves it, its fall, and its return to the pool of its name.
#include <vector>

#include "engine/collider.h"
#include "engine/component.h"
#include "engine/mesh_renderer.h"
#include "engine/routine.h"

namespace sb {

class DiamonMovement;
class GameObject;
class Rigidbody;
class TileManager;

class TileScript : public Component {
 public:
  float fallDelay = 0.4f;
  TileManager* tileManager = nullptr;
  DiamonMovement* diamonMovement = nullptr;
  ShadowProjector* diamondShadowProjector = nullptr;

 protected:
  void Start() override;
  void OnEnable() override;
  void OnTriggerExit(Collider& other) override;

 private:
  Routine FallDown();
  void HideDiamond();
  // The first diamond a search of the active objects from here meets, as GetComponentInChildren
  // gives it, from the diamonds listed once: a tile's objects never change, and every placement
  // of a top tile asks.
  DiamonMovement* ShowingDiamond();
  void FindParts();

  bool partsFound_ = false;
  std::vector<DiamonMovement*> diamonds_;  // in the order a search of the children meets them
  Rigidbody* body_ = nullptr;
  GameObject* pickupText_ = nullptr;
};

}  // namespace sb
