/*
 * Extends the path one tile at a time and now and then shows a diamond on the new tile. Awake
 * fills both pools and lays the first 30 tiles; later SpawnTile calls come from tiles the ball
 * leaves, and fallen tiles return to the pools. currentTile must be set before Awake, because each
 * placement reads the attach point of the tile before it.
 */
#include "gameplay/tile_manager.h"

#include "gameplay/player_script.h"
#include "engine/game_object.h"
#include "engine/instance.h"
#include "engine/random.h"
#include "engine/ref.h"
#include "engine/rigidbody.h"
#include "engine/scene.h"
#include "engine/transform.h"

namespace sb {

WorldLocal<Ref<TileManager>> TileManager::instance;

TileManager* TileManager::Instance() { return FindInstance(*instance); }

void TileManager::Awake() {
  LeftTileNum = 0;
  TopTileNum = 0;
  createTile(30);
  for (int i = 0; i < 30; ++i) SpawnTile();
}

void TileManager::createTile(int amount) {
  for (int i = 0; i < amount; ++i) {
    leftTile.push_back(scene().Instantiate(tileTemplates[0]));
    topTile.push_back(scene().Instantiate(tileTemplates[1]));
    leftTile.back()->name = "LeftTile";
    leftTile.back()->SetActive(false);
    topTile.back()->name = "TopTile";
    topTile.back()->SetActive(false);
  }
}

Rigidbody* TileManager::StartTileBody() {
  if (!startTileBody_) startTileBody_ = startTile->GetComponent<Rigidbody>();
  return startTileBody_;
}

void TileManager::SpawnTile() {
  if (leftTile.empty() || topTile.empty()) createTile(10);
  int coin = Random::Range(0, 2);
  // A tile first cancels the other side's lead, so at most one count is above zero. LeftTileNum at
  // 5 forces a top tile, TopTileNum at 3 a left one.
  if ((coin == 0 && LeftTileNum < 5) || TopTileNum >= 3) {
    PlaceFrom(leftTile, tileChild[0]);
    if (TopTileNum < 1)
      ++LeftTileNum;
    else
      --TopTileNum;
  } else {
    PlaceFrom(topTile, tileChild[1]);
    if (LeftTileNum < 1)
      ++TopTileNum;
    else
      --LeftTileNum;
  }
  ProduceDiamonds();
}

GameObject* TileManager::PlaceFrom(std::vector<GameObject*>& pool, const std::string& attachPath) {
  GameObject* tile = pool.back();
  pool.pop_back();
  // Activated before it moves: its enable handler sees it where it fell or was cloned.
  tile->SetActive(true);
  tile->transform.SetPosition(currentTile->Find(attachPath)->transform.position());
  currentTile = tile;
  ++tilesPlaced_;
  return tile;
}

void TileManager::ProduceDiamonds() {
  if (Random::Range(0, 5) != 0) return;
  int k = Random::Range(0, 15);
  int score = PlayerScript::Instance()->ScoreNum;
  const char* kind = "Diamond";
  if (k == 2 || k == 3) {
    // A special kind rolled too early shows nothing, not a plain diamond: k = 2 returns at score
    // 150 and gives DiamondSSlow at 200.
    if (score < 200) return;
    kind = "DiamondSSlow";
  } else if (k == 0 || k == 1) {
    if (score < 300) return;
    kind = "DiamondSUp";
  }
  currentTile->Find(kind)->SetActive(true);
  currentTile->Find("BlobShadowProjector")->SetActive(true);
}

}  // namespace sb
