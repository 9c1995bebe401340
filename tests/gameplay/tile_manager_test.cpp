// The path generator: the left/top balance, the forced turns, pool growth and which diamonds appear.
#include <gtest/gtest.h>

#include <deque>

#include "gameplay/player_script.h"
#include "gameplay/tile_manager.h"
#include "engine/game_object.h"
#include "engine/math.h"
#include "engine/transform.h"
#include "tests/support/game_fixture.h"

namespace sb::test {
namespace {

// Calls SpawnTile directly, thousands of times where needed, and checks each placed tile by its
// name, position, counters and visible diamonds. Spawner stands in for the falling of tiles: it
// returns old ones to the pools, so long runs need few objects. Some tests set the counters, the
// pool or the score before a spawn to force one decision, while others let chance run and check
// limits and totals. A session must be started first, because that creates the manager and the
// first 30 path tiles.
bool Shows(GameObject* tile, const char* kind) { return tile->Find(kind)->activeSelf(); }

// Spawns without running frames, handing the oldest tiles back to their pools as their fall would,
// so thousands of spawns reuse a few dozen tiles. Diamonds are cleared on the way back, so what a
// tile shows after a spawn is what that spawn gave it.
class Spawner {
 public:
  explicit Spawner(TileManager* tiles) : tiles_(tiles) {}

  GameObject* Spawn() {
    tiles_->SpawnTile();
    GameObject* placed = tiles_->currentTile.get();
    placed_.push_back(placed);
    // On the 41st spawn the oldest tile goes back, so the latest 40 stay placed. Tiles laid when
    // the session started are not tracked and never come back through here.
    if (placed_.size() > 40) {
      GameObject* old = placed_.front();
      placed_.pop_front();
      for (const char* kind : {"Diamond", "DiamondSUp", "DiamondSSlow"}) old->Find(kind)->SetActive(false);
      // Switched off before it joins a pool, as tiles waiting there are inactive.
      old->SetActive(false);
      (old->name == "LeftTile" ? tiles_->leftTile : tiles_->topTile).push_back(old);
    }
    return placed;
  }

 private:
  TileManager* tiles_;
  std::deque<GameObject*> placed_;
};

using PathTest = RunFixture;

TEST_F(PathTest, BalanceStaysWithinMinusThreeAndFiveAndEachTileJoinsTheLast) {
  StartSession();
  TileManager* tiles = Tiles();
  Spawner spawner(tiles);
  int low = 0, high = 0;
  for (int i = 0; i < 5000; ++i) {
    // Read before the spawn, which moves currentTile on to the new tile.
    Vec3 last = tiles->currentTile->transform.position();
    GameObject* placed = spawner.Spawn();
    Vec3 step = placed->transform.position() - last;
    Vec3 expected = placed->name == "LeftTile" ? Vec3{-3, 0, 0} : Vec3{0, 0, 3};
    ASSERT_EQ(step, expected) << "spawn " << i << " placed " << placed->name;
    // One of the two counters is always zero, so the difference is a signed lead: 5 means five
    // lefts ahead, -3 means three tops ahead.
    int d = tiles->LeftTileNum - tiles->TopTileNum;
    ASSERT_TRUE(tiles->LeftTileNum == 0 || tiles->TopTileNum == 0) << "spawn " << i;
    ASSERT_GE(d, -3) << "spawn " << i;
    ASSERT_LE(d, 5) << "spawn " << i;
    low = std::min(low, d);
    high = std::max(high, d);
  }
  // Both limits must actually be reached, or the range checks above would also pass for a path
  // that hardly varies.
  EXPECT_EQ(low, -3);
  EXPECT_EQ(high, 5);
}

// The counters before a spawn and what it should do to them. The two after values are read only
// when placed names a tile; in the free rows their zeros mean nothing.
struct ForcedCase {
  const char* name;
  int32_t left, top;
  const char* placed;  // nullptr: either kind
  int32_t leftAfter, topAfter;
};

class ForcedTurnTest : public RunFixture, public testing::WithParamInterface<ForcedCase> {};

TEST_P(ForcedTurnTest, CountersDecideTheNextTile) {
  const ForcedCase& c = GetParam();
  StartSession();
  TileManager* tiles = Tiles();
  Spawner spawner(tiles);
  int lefts = 0, tops = 0;
  for (int i = 0; i < 60; ++i) {
    // Set again before each spawn, since the spawn changes them; all 60 rounds then face the same
    // decision.
    tiles->LeftTileNum = c.left;
    tiles->TopTileNum = c.top;
    const std::string& name = spawner.Spawn()->name;
    (name == "LeftTile" ? lefts : tops)++;
    if (c.placed) {
      ASSERT_EQ(name, c.placed) << "spawn " << i;
      EXPECT_EQ(tiles->LeftTileNum, c.leftAfter);
      EXPECT_EQ(tiles->TopTileNum, c.topAfter);
    }
  }
  if (!c.placed) {
    // If both kinds were equally likely each would come up about 30 times in 60, so more than 10
    // leaves wide room for chance.
    EXPECT_GT(lefts, 10);
    EXPECT_GT(tops, 10);
  }
}

// A forced turn lowers the lead by one instead of clearing it: 5 lefts ahead place a top and leave
// 4. One step short of either limit, at 4 or 2, the choice is free again.
INSTANTIATE_TEST_SUITE_P(Counters, ForcedTurnTest,
                         testing::Values(ForcedCase{"FiveLeftsAhead", 5, 0, "TopTile", 4, 0},
                                         ForcedCase{"ThreeTopsAhead", 0, 3, "LeftTile", 0, 2},
                                         ForcedCase{"FourLeftsAhead", 4, 0, nullptr, 0, 0},
                                         ForcedCase{"TwoTopsAhead", 0, 2, nullptr, 0, 0},
                                         ForcedCase{"Balanced", 0, 0, nullptr, 0, 0}),
                         [](const testing::TestParamInfo<ForcedCase>& i) { return i.param.name; });

TEST_F(PathTest, AnEmptyPoolMakesTenMoreOfEachKind) {
  StartSession();
  TileManager* tiles = Tiles();
  size_t lefts = ObjectsNamed("LeftTile", false).size(), tops = ObjectsNamed("TopTile", false).size();
  ASSERT_EQ(lefts, 30u);
  ASSERT_EQ(tops, 30u);
  size_t leftPool = tiles->leftTile.size();
  ASSERT_FALSE(tiles->leftTile.empty());
  // This empties the list but destroys no tiles, so the object counts below still include them.
  // One empty pool is enough to make ten of both kinds.
  tiles->topTile.clear();
  tiles->SpawnTile();
  EXPECT_EQ(ObjectsNamed("LeftTile", false).size(), lefts + 10);
  EXPECT_EQ(ObjectsNamed("TopTile", false).size(), tops + 10);
  // The kind is left to chance, so the expected sizes depend on it: the placed tile has left its
  // own pool, giving 9 tops if a top was placed and 10 if not.
  bool placedLeft = tiles->currentTile->name == "LeftTile";
  EXPECT_EQ(tiles->leftTile.size(), leftPool + 10 - (placedLeft ? 1 : 0));
  EXPECT_EQ(tiles->topTile.size(), placedLeft ? 10u : 9u);
  for (GameObject* t : tiles->topTile) EXPECT_FALSE(t->activeSelf());
  // With both pools stocked the next spawn makes nothing.
  tiles->SpawnTile();
  EXPECT_EQ(ObjectsNamed("LeftTile", false).size() + ObjectsNamed("TopTile", false).size(), lefts + tops + 20);
}

TEST_F(PathTest, TilesPlacedAtWakeShowOnlyPlainDiamonds) {
  StartSession();
  std::vector<GameObject*> path = PathTiles();
  ASSERT_EQ(path.size(), 30u);
  int plain = 0;
  for (GameObject* tile : path) {
    EXPECT_FALSE(Shows(tile, "DiamondSUp"));
    EXPECT_FALSE(Shows(tile, "DiamondSSlow"));
    plain += Shows(tile, "Diamond");
  }
  EXPECT_GT(plain, 0);
}

// A score and which power-up diamonds may appear at it.
struct ThresholdCase {
  int32_t score;
  bool slowDowns, speedUps;
};

class DiamondThresholdTest : public RunFixture, public testing::WithParamInterface<ThresholdCase> {};

TEST_P(DiamondThresholdTest, PowerUpDiamondsNeedTheirScore) {
  const ThresholdCase& c = GetParam();
  StartSession();
  // Set before any spawn, because the score at the time of the spawn decides which diamonds are
  // allowed.
  Player()->ScoreNum = c.score;
  Spawner spawner(Tiles());
  int plain = 0, slow = 0, up = 0;
  for (int i = 0; i < 1500; ++i) {
    GameObject* tile = spawner.Spawn();
    plain += Shows(tile, "Diamond");
    slow += Shows(tile, "DiamondSSlow");
    up += Shows(tile, "DiamondSUp");
  }
  EXPECT_GT(plain, 0);
  // Checks both ways: an allowed kind must turn up at least once in 1500 spawns, and a barred kind
  // must not turn up at all.
  EXPECT_EQ(slow > 0, c.slowDowns) << slow << " slow-down diamonds";
  EXPECT_EQ(up > 0, c.speedUps) << up << " speed-up diamonds";
}

// 199 and 200 sit on either side of the slow-down threshold, 299 and 300 on either side of the
// speed-up one; 5000 shows that neither kind stops at a high score.
INSTANTIATE_TEST_SUITE_P(Scores, DiamondThresholdTest,
                         testing::Values(ThresholdCase{0, false, false}, ThresholdCase{199, false, false},
                                         ThresholdCase{200, true, false}, ThresholdCase{299, true, false},
                                         ThresholdCase{300, true, true}, ThresholdCase{5000, true, true}),
                         [](const testing::TestParamInfo<ThresholdCase>& i) {
                           // Builds names such as Score200, which stay unique because no score is
                           // repeated.
                           return "Score" + std::to_string(i.param.score);
                         });

}  // namespace
}  // namespace sb::test
