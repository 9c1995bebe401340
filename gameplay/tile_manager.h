#pragma once
// Lays the path: two pools of ready-made tiles (left and top), each new tile placed at an attach
// point of the last one, the choice kept within -3..+5 of a balance of left over top tiles.
#include <array>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/material.h"
#include "engine/ref.h"
#include "engine/scene.h"
#include "engine/world.h"

namespace sb {

class Rigidbody;

class TileManager : public Component {
 public:
  std::array<Template, 2> tileTemplates;  // 0: left tile, 1: top tile
  std::array<std::string, 2> tileChild{"Tile/LeftAttachPoint", "Tile/TopAttachPoint"};
  Ref<GameObject> currentTile;
  Ref<GameObject> startTile;
  MaterialPtr DiamondMaterial;
  std::vector<GameObject*> leftTile;  // stacks: the last pushed is popped first
  std::vector<GameObject*> topTile;
  static WorldLocal<Ref<TileManager>> instance;
  int32_t LeftTileNum = 0;
  int32_t TopTileNum = 0;

  static TileManager* Instance();
  std::vector<GameObject*>& LeftTile() { return leftTile; }
  std::vector<GameObject*>& TopTile() { return topTile; }

  // The start platform's body, which the first tile the ball leaves lets fall.
  Rigidbody* StartTileBody();
  void SpawnTile();
  void createTile(int amount);
  void ProduceDiamonds();

  // Tiles placed since wake, for the simulator's summary.
  int tilesPlaced() const { return tilesPlaced_; }

 protected:
  void Awake() override;

 private:
  GameObject* PlaceFrom(std::vector<GameObject*>& pool, const std::string& attachPath);
  int tilesPlaced_ = 0;
  // Found once: the platform lives as long as the path it starts, and every exit asks for it.
  Rigidbody* startTileBody_ = nullptr;
};

}  // namespace sb
