// A tile's life: the rolls that hide its diamond, its fall after the ball leaves it, its return to
// the pool, the pickup text it carries and the release of the starting platform.
#include <gtest/gtest.h>

#include <algorithm>

#include "gameplay/player_script.h"
#include "gameplay/tile_manager.h"
#include "engine/game_object.h"
#include "engine/random.h"
#include "engine/ref.h"
#include "engine/rigidbody.h"
#include "engine/scene.h"
#include "engine/time.h"
#include "engine/transform.h"
#include "tests/support/game_fixture.h"

namespace sb::test {
namespace {

// Follows single tiles through placement, fall and return to the pool. The two diamond tests
// switch tiles on and off by hand and count how many keep their diamond over many tries. The
// others play a real run with Autoplay, which keeps the ball alive while AutoplayUntil waits for a
// tile to reach the next stage. The pool, the kinematic flag and the height together tell whether
// a tile is held, falling or put away.
bool InPool(TileManager* tiles, GameObject* tile) {
  auto& pool = tile->name == "LeftTile" ? tiles->leftTile : tiles->topTile;
  return std::find(pool.begin(), pool.end(), tile) != pool.end();
}

bool Kinematic(GameObject* tile) { return tile->GetComponent<Rigidbody>()->isKinematic; }

using TileLifeTest = RunFixture;

TEST_F(TileLifeTest, TopTileShowingADiamondKeepsItAboutAThirdOfEveryPlacement) {
  StartSession();
  Tiles()->createTile(40);
  // New tiles are added at the end of the pool, so the last 40 are the ones just made.
  std::vector<GameObject*> tiles(Tiles()->topTile.end() - 40, Tiles()->topTile.end());
  int kept = 0, placements = 0;
  for (int round = 0; round < 30; ++round) {
    for (GameObject* tile : tiles) {
      GameObject* diamond = tile->Find("Diamond");
      // The diamond is shown before the tile is switched on, because switching the tile on makes
      // the roll that may hide it.
      diamond->SetActive(true);
      tile->SetActive(true);
      kept += diamond->activeSelf();
      ++placements;
      tile->SetActive(false);
    }
  }
  // 40 tiles over 30 rounds give 1200 placements, so between 360 and 480 diamonds may be kept.
  EXPECT_NEAR(kept / double(placements), 0.35, 0.05) << kept << " of " << placements;
}

TEST_F(TileLifeTest, LeftTileRollsForItsDiamondOnItsFirstPlacementOnly) {
  StartSession();
  RunFrames(2);
  auto place = [this](GameObject* tile) {
    GameObject* diamond = tile->Find("Diamond");
    diamond->SetActive(true);
    tile->SetActive(true);
    // Unlike the top tile, this one is given a frame before its diamond is read.
    RunFrame();
    bool kept = diamond->activeSelf();
    tile->SetActive(false);
    return kept;
  };
  const int batches = 6, perBatch = 50;
  int kept = 0, keptAgain = 0;
  for (int b = 0; b < batches; ++b) {
    // Fresh tiles in batches, removed after use, so the scene stays the size of a game.
    TileManager* tiles = Tiles();
    tiles->createTile(perBatch);
    std::vector<GameObject*> fresh(tiles->leftTile.end() - perBatch, tiles->leftTile.end());
    for (int i = 0; i < perBatch; ++i) {
      // The roll comes from a generator the tile reseeds from the clock; vary what it starts from.
      Random::InitState(1000 + b * perBatch + i);
      kept += place(fresh[i]);
      // The diamond has been switched on again, so a second roll would hide it about three times
      // in four.
      keptAgain += place(fresh[i]);
    }
    for (auto* pool : {&tiles->leftTile, &tiles->topTile}) {
      // createTile adds to both pools, so both lose their last 50. The tiles are destroyed while
      // the pool still lists them, and the resize then drops the stale pointers.
      for (auto it = pool->end() - perBatch; it != pool->end(); ++it) Session().scene().Destroy(*it);
      pool->resize(pool->size() - perBatch);
    }
    RunFrame();
  }
  const int count = batches * perBatch;
  // Of 300 tiles, between 54 and 96 may keep their diamond, while the second placement must keep
  // all 300.
  EXPECT_NEAR(kept / double(count), 0.25, 0.07) << kept << " of " << count;
  EXPECT_EQ(keptAgain, count) << "rolled again on a later placement";
}

TEST_F(TileLifeTest, TileFallsAfterTheBallLeavesItAndIsPooledAfterTwoPointFourSeconds) {
  PressPlay();
  GameObject* first = PathTiles().front();
  ASSERT_TRUE(Kinematic(first));
  // The first exit is the platform's, the second this tile's.
  ASSERT_TRUE(AutoplayUntil([this] { return Tiles()->tilesPlaced() == 32; }, 600));
  ASSERT_FALSE(Player()->isDead);
  // 30 tiles lie ready at the start, the platform's exit places the 31st and this tile's exit the
  // 32nd, so the clock is read as the ball leaves the tile.
  float left = Time::Clock();
  // Times count from the exit, not from the previous call, so the calls must go in rising order.
  // Half a frame of slack keeps rounding from costing an extra frame.
  auto after = [&](float seconds) {
    AutoplayUntil([&] { return Time::Clock() - left >= seconds - dt / 2; }, 1000);
  };
  after(0.38f);
  EXPECT_TRUE(Kinematic(first));
  after(0.42f);
  EXPECT_FALSE(Kinematic(first)) << "still held 0.4 s after the ball left";
  // Read once the tile has been let go, as the height its fall is measured from.
  float y = first->transform.position().y;
  after(2.3f);
  EXPECT_TRUE(first->activeSelf());
  EXPECT_FALSE(InPool(Tiles(), first));
  EXPECT_LT(first->transform.position().y, y - 1) << "falling";
  after(2.4f + 2 * dt);
  EXPECT_FALSE(first->activeSelf());
  EXPECT_TRUE(Kinematic(first));
  EXPECT_TRUE(InPool(Tiles(), first));
  ASSERT_FALSE(Player()->isDead);
}

TEST_F(TileLifeTest, PickupTextRisesAndIsPutBackWhenItsTileFalls) {
  PressPlay();
  ASSERT_TRUE(AutoplayUntil([] { return PlayerScript::Instance()->diamondNum > 0; }, 6000));
  EXPECT_EQ(Player()->diamondNum, 3u);
  Ref<GameObject> text = Player()->AddScoreText;
  ASSERT_TRUE(text);
  EXPECT_TRUE(text->activeSelf());
  GameObject& tile = text->transform.parent()->gameObject();
  Autoplay(10);
  EXPECT_GT(text->transform.position().y, 8.0f) << "rises towards 8.9";
  EXPECT_LT(text->transform.position().y, 8.9f + 1e-3f);
  ASSERT_TRUE(AutoplayUntil([&] { return !text->activeSelf(); }, 600));
  // Back at its resting height, 1.8 above the tile, which has been let go but has not yet dropped
  // from 5.
  EXPECT_NEAR(text->transform.position().y, 6.8f, 1e-3f);
  EXPECT_NEAR(tile.transform.position().y, 5.0f, 1e-3f) << "put back as its tile starts to fall";
  EXPECT_FALSE(Kinematic(&tile));
}

TEST_F(TileLifeTest, StartingPlatformIsReleasedOnceOnTheFirstExit) {
  PressPlay();
  GameObject* platform = Tiles()->startTile.get();
  ASSERT_NE(platform, nullptr);
  auto* body = platform->GetComponent<Rigidbody>();
  ASSERT_TRUE(body->isKinematic);
  int releases = 0, releasedAtPlacement = -1;
  bool wasKinematic = true;
  // The condition never returns true, so all 600 frames are played and it serves as a check after
  // each one. Counting changes from held to free would reveal a second release.
  AutoplayUntil(
      [&] {
        if (wasKinematic && !body->isKinematic) {
          ++releases;
          releasedAtPlacement = Tiles()->tilesPlaced();
        }
        wasKinematic = body->isKinematic;
        return false;
      },
      600);
  ASSERT_FALSE(Player()->isDead);
  // Past 40 tiles the ball has made many more exits, each a chance for a wrong second release.
  EXPECT_GT(Tiles()->tilesPlaced(), 40);
  EXPECT_EQ(releases, 1);
  EXPECT_EQ(releasedAtPlacement, 31) << "released in the frame of the first exit";
  EXPECT_LT(platform->transform.position().y, 0) << "fallen";
  EXPECT_TRUE(platform->activeSelf()) << "not pooled";
}

}  // namespace
}  // namespace sb::test
