// Diamonds on the ball's side: plain ones add three, speed diamonds open a three-second window in
// which the speed ramps a fifth of a unit a frame up to four above or below the steady speed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gameplay/player_script.h"
#include "engine/collider.h"
#include "engine/game_object.h"
#include "tests/support/game_fixture.h"

namespace sb::test {
namespace {

class PowerUpTest : public RunFixture {
 protected:
  // Standing on the platform after Play: the power-up step runs, the ball cannot fall.
  void SetUp() override {
    PressPlay();
    RunFrame();
  }
  Collider& DiamondOnFirstTile(const char* kind) {
    return *PathTiles().at(0)->Find(kind)->GetComponent<Collider>();
  }
  void Pick(const char* kind) {
    Collider& c = DiamondOnFirstTile(kind);
    if (std::string(kind) == "DiamondSUp") Player()->DiamondUpTriggerHandler(c);
    if (std::string(kind) == "DiamondSSlow") Player()->DiamondSlowTriggerHandler(c);
    if (std::string(kind) == "Diamond") Player()->DiamondTriggerHandler(c);
  }
  // Runs frames until the state is NORMAL again; the seconds that took.
  float SecondsUntilNormal(int maxFrames = 600) {
    for (int i = 1; i <= maxFrames; ++i) {
      RunFrame();
      if (Player()->playState == PlayState::NORMAL) return i * dt;
    }
    return -1;
  }
};

TEST_F(PowerUpTest, PlainDiamondAddsThreeAndSpeedDiamondsAddNone) {
  for (const char* kind : {"Diamond", "DiamondSUp", "DiamondSSlow", "Diamond"}) Pick(kind);
  EXPECT_EQ(Player()->diamondNum, 6u);
}

struct RampCase {
  const char* name;
  float steady;
  const char* kind;
  float boundLow, boundHigh;  // where the ramp stops: within one step past steady +- 4
};

class RampTest : public PowerUpTest, public testing::WithParamInterface<RampCase> {};

TEST_P(RampTest, RampsToTheBoundThenReturnsToTheSteadySpeedAfterThreeSeconds) {
  const RampCase& c = GetParam();
  Player()->speed = c.steady;
  RunFrame();  // a NORMAL frame saves the steady speed
  Pick(c.kind);
  float low = c.steady, high = c.steady;
  float took = 0;
  for (int i = 1; i <= 400 && took == 0; ++i) {
    RunFrame();
    if (Player()->playState == PlayState::NORMAL) took = i * dt;
    low = std::min(low, Player()->speed);
    high = std::max(high, Player()->speed);
  }
  float reached = c.boundHigh > c.steady ? high : low;
  EXPECT_GE(reached, c.boundLow);
  EXPECT_LE(reached, c.boundHigh);
  EXPECT_NEAR(took, 3.0f, 2 * dt);
  EXPECT_FLOAT_EQ(Player()->speed, c.steady);
}

INSTANTIATE_TEST_SUITE_P(Windows, RampTest,
                         testing::Values(RampCase{"SpeedUpFrom12", 12, "DiamondSUp", 16, 16.2001f},
                                         RampCase{"SlowDownFrom12", 12, "DiamondSSlow", 7.7999f, 8},
                                         RampCase{"SpeedUpFromTheCap", 22, "DiamondSUp", 26, 26.2001f}),
                         [](const testing::TestParamInfo<RampCase>& i) { return i.param.name; });

struct SecondPickCase {
  const char* name;
  const char* first;
  const char* second;      // picked two seconds into the first window
  PlayState during;        // the state after the second pickup
  float secondsAfterSecond;  // until NORMAL again
};

class SecondPickTest : public PowerUpTest, public testing::WithParamInterface<SecondPickCase> {};

TEST_P(SecondPickTest, SameKindRestartsTheWindowOtherKindKeepsIt) {
  const SecondPickCase& c = GetParam();
  Pick(c.first);
  RunFrames(120);
  float before = Player()->speed;
  Pick(c.second);
  RunFrame();
  EXPECT_EQ(Player()->playState, c.during);
  if (std::string(c.first) != c.second) {
    EXPECT_EQ(Player()->speed < before, c.during == PlayState::SPEEDSLOW) << "the ramp turns round";
  }
  EXPECT_NEAR(SecondsUntilNormal() + dt, c.secondsAfterSecond, 2 * dt);
}

INSTANTIATE_TEST_SUITE_P(
    Pickups, SecondPickTest,
    testing::Values(SecondPickCase{"SecondSpeedUp", "DiamondSUp", "DiamondSUp", PlayState::SPEEDUP, 3},
                    SecondPickCase{"SecondSlowDown", "DiamondSSlow", "DiamondSSlow", PlayState::SPEEDSLOW, 3},
                    SecondPickCase{"SlowDownDuringSpeedUp", "DiamondSUp", "DiamondSSlow", PlayState::SPEEDSLOW, 1},
                    SecondPickCase{"SpeedUpDuringSlowDown", "DiamondSSlow", "DiamondSUp", PlayState::SPEEDUP, 1}),
    [](const testing::TestParamInfo<SecondPickCase>& i) { return i.param.name; });

struct CrossingCase {
  const char* name;
  float steady;
  int32_t scoreBefore, scoreDuring;
  float after;
};

class CrossingTest : public PowerUpTest, public testing::WithParamInterface<CrossingCase> {};

TEST_P(CrossingTest, OnlyAHundredCrossedBelowTheCapRaisesTheSteadySpeed) {
  const CrossingCase& c = GetParam();
  Player()->ScoreNum = c.scoreBefore;
  RunFrames(2);
  Player()->speed = c.steady;
  RunFrame();
  Pick("DiamondSUp");
  RunFrames(60);
  Player()->ScoreNum = c.scoreDuring;
  SecondsUntilNormal();
  EXPECT_FLOAT_EQ(Player()->speed, c.after);
}

INSTANTIATE_TEST_SUITE_P(Scores, CrossingTest,
                         testing::Values(CrossingCase{"Hundred", 12, 99, 100, 14},
                                         CrossingCase{"Fifty", 12, 49, 50, 12},
                                         CrossingCase{"HundredFifty", 14, 149, 150, 14},
                                         CrossingCase{"SixHundredAtTheCap", 22, 599, 600, 22}),
                         [](const testing::TestParamInfo<CrossingCase>& i) { return i.param.name; });

}  // namespace
}  // namespace sb::test
