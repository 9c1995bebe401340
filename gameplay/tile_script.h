#pragma once
// A tile between being placed and being pooled again: the rolls that may hide its diamond, the
// path extended when the ball leaves it, its fall, and its return to the pool of its name.
#include "engine/collider.h"
#include "engine/component.h"
#include "engine/mesh_renderer.h"
#include "engine/routine.h"

namespace sb {

class DiamonMovement;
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
};

}  // namespace sb
