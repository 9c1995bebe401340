/*
 * Takes a tile from placement back to its pool. The ball's exit makes the manager lay a new tile
 * and starts FallDown, which drops this one, resets its pickup text, and pools it by name. The
 * name also decides where the diamond roll happens: in Start for a left tile, in OnEnable for a
 * top one.
 */
#include "gameplay/tile_script.h"

#include <string>

#include "gameplay/diamon_movement.h"
#include "gameplay/tile_manager.h"
#include "engine/collider.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/math.h"
#include "engine/mesh_renderer.h"
#include "engine/random.h"
#include "engine/rigidbody.h"
#include "engine/routine.h"
#include "engine/time.h"
#include "engine/transform.h"

namespace sb {

namespace {
constexpr float kPickupTextStart = 6.8f;
constexpr int kLeftKeepsDiamond = 25;  // in 100, on the tile's first placement
constexpr int kTopKeepsDiamond = 35;   // in 100, at every placement
}  // namespace

void TileScript::Start() {
  int factor = Random::Range(1, 1000);
  Random::InitState(Time::LocalNow().tm_sec * factor);
  tileManager = TileManager::Instance();
  diamonMovement = GetComponentInChildren<DiamonMovement>();
  diamondShadowProjector = GetComponentInChildren<ShadowProjector>();
  if (diamonMovement && gameObject().name == "LeftTile") {
    if (Random::Range(0, 100) >= kLeftKeepsDiamond) HideDiamond();
  }
}

// Runs inside PlaceFrom, before ProduceDiamonds, so the roll concerns a diamond still showing from
// earlier; one switched on afterwards is not rolled for here. A roll of 34 keeps it, 35 hides it.
void TileScript::OnEnable() {
  if (gameObject().name != "TopTile") return;
  diamonMovement = ShowingDiamond();
  if (!diamonMovement) return;
  int roll = Random::Range(0, 100);
  Log::Info("Top tile diamond roll " + std::to_string(roll));
  if (roll >= kTopKeepsDiamond) HideDiamond();
}

void TileScript::FindParts() {
  partsFound_ = true;
  body_ = GetComponent<Rigidbody>();
  pickupText_ = gameObject().Find("AddScoreText");
  // Takes itself as an argument because a lambda cannot call itself by name. Each object is
  // visited before its children, which gives diamonds_ its order.
  auto list = [this](auto& self, const GameObject& object) -> void {
    object.GetComponents(diamonds_);
    for (const Transform* child : object.transform.children()) self(self, child->gameObject());
  };
  list(list, gameObject());
}

DiamonMovement* TileScript::ShowingDiamond() {
  if (!partsFound_) FindParts();
  // This tile is active, so a diamond active in the hierarchy is one the search reaches.
  for (DiamonMovement* diamond : diamonds_)
    if (diamond->gameObject().activeInHierarchy()) return diamond;
  return nullptr;
}

void TileScript::HideDiamond() {
  diamonMovement->gameObject().SetActive(false);
  if (diamondShadowProjector) diamondShadowProjector->gameObject().SetActive(false);
}

void TileScript::OnTriggerExit(Collider& other) {
  if (!other.gameObject().CompareTag("Player")) return;
  tileManager->SpawnTile();
  StartCoroutine(FallDown());
  Rigidbody* platformBody = tileManager->StartTileBody();
  if (platformBody->isKinematic) platformBody->isKinematic = false;
}

Routine TileScript::FallDown() {
  co_await Wait(fallDelay);
  // Left tiles get here without their parts, since OnEnable looks them up for top tiles only.
  if (!partsFound_) FindParts();
  Rigidbody* body = body_;
  body->isKinematic = false;
  if (GameObject* text = pickupText_) {
    text->SetActive(false);
    Vec3 p = text->transform.position();
    // PickupTextStep has lifted the text, so it goes back to its starting height for the tile's
    // next use.
    text->transform.SetPosition({p.x, kPickupTextStart, p.z});
  }
  co_await Wait(2.0f);
  const std::string& name = gameObject().name;
  if (name == "LeftTile")
    tileManager->LeftTile().push_back(&gameObject());
  else if (name == "TopTile")
    tileManager->TopTile().push_back(&gameObject());
  else
    co_return;
  // Without this, physics would keep moving the tile after SpawnTile places it again.
  body->isKinematic = true;
  gameObject().SetActive(false);
}

}  // namespace sb
