// Games apart: what one World holds never shows in another, and work a game's thread hands back
// runs in that game's frame only.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/main_thread_queue.h"
#include "engine/random.h"
#include "engine/screen.h"
#include "engine/time.h"
#include "engine/world.h"

namespace sb::test {
namespace {

struct GameState {
  float width;
  int32_t seed;
  float frame;
};

// The static calls act on the World made current by the scope, until this function returns. A
// frame's time is added when the next frame begins, so two frames of 0.5 s leave the clock at 0.5.
void Play(World& world, const GameState& state) {
  WorldScope playing(world);
  Screen::SetSize(state.width, 100);
  Random::InitState(state.seed);
  Time::BeginFrame(state.frame);
  Time::BeginFrame(state.frame);
}

TEST(WorldTest, EachGameKeepsItsOwnClockGeneratorAndScreen) {
  World a, b;
  Play(a, {540, 1, 0.5f});
  Play(b, {1280, 2, 0.25f});
  // A reference state from a third World seeded with 1. If b's seed of 2 had reached a, the
  // comparison below would differ.
  const Random::State fresh = [] {
    World c;
    WorldScope in(c);
    Random::InitState(1);
    return Random::GetState();
  }();
  WorldScope inA(a);
  EXPECT_EQ(Screen::Width(), 540);
  EXPECT_EQ(Time::Clock(), 0.5f);
  EXPECT_EQ(Random::GetState().w, fresh.w);
  {
    WorldScope inB(b);
    EXPECT_EQ(Screen::Width(), 1280);
    EXPECT_EQ(Time::Clock(), 0.25f);
  }
  EXPECT_EQ(Screen::Width(), 540) << "leaving a scope puts back the World before it";
}

TEST(WorldTest, WorkHandedBackFromAGamesThreadRunsInThatGameOnly) {
  World a, b;
  std::vector<std::string> ran;
  for (World* world : {&a, &b}) {
    WorldScope in(*world);
    const std::string name = world == &a ? "a" : "b";
    // InThisWorld is called on this thread, while the scope is in force, and carries that World to
    // the new one. The join makes sure the work is posted before any drain; name is copied because
    // the posted work runs later.
    std::thread(InThisWorld([&ran, name] { MainThreadQueue::Post([&ran, name] { ran.push_back(name); }); })).join();
  }
  {
    WorldScope in(b);
    MainThreadQueue::Drain();
  }
  // a posted first, yet draining in b runs only b's work and leaves a's waiting.
  EXPECT_EQ(ran, std::vector<std::string>{"b"});
  {
    WorldScope in(a);
    MainThreadQueue::Drain();
  }
  EXPECT_EQ(ran, (std::vector<std::string>{"b", "a"}));
}

TEST(WorldTest, AVariableIsMadeFreshInEachWorldAndGoesWithIt) {
  // The function gives the starting value for each World, so 8 added in a must not show in b.
  static WorldLocal<std::vector<int>> values([] { return std::vector<int>{7}; });
  World a;
  {
    WorldScope in(a);
    values->push_back(8);
  }
  World b;
  WorldScope in(b);
  EXPECT_EQ(*values, std::vector<int>{7});
}

struct Tally {
  int reads = 0;
};
WorldLocal<Tally> tally;
// Reads the tally as its World tears it down.
struct ReadsTallyAsItGoes {
  ReadsTallyAsItGoes() = default;
  ReadsTallyAsItGoes(ReadsTallyAsItGoes&& other) noexcept : armed(other.armed) { other.armed = false; }
  ~ReadsTallyAsItGoes() {
    if (armed) ++tally->reads;
  }
  bool armed = true;
};
WorldLocal<ReadsTallyAsItGoes> reader;

// Slots go in reverse order of making: one may read those made before it as it goes, never one
// already gone, which would be made again, empty, and outlive its World.
TEST(WorldTest, ASlotReadOnceTeardownDestroyedItStopsTheProgram) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  {
    World world;
    WorldScope in(world);
    tally->reads = 0;
    *reader;
  }
  EXPECT_DEATH(
      {
        World world;
        WorldScope in(world);
        *reader;
        tally->reads = 0;
      },
      "^switchback: game state read after its World was torn down\n$");
}

}  // namespace
}  // namespace sb::test
