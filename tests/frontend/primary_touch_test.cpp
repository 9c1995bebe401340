/*
 * Plays scripted finger events through PrimaryTouch into an InputCollector and compares the
 * pointer state the game would see in each frame. The finger that goes down first owns the pointer
 * until it lifts or is abandoned, and events of other fingers leave the state alone. Both objects
 * live through all frames of a script, so a later frame depends on the earlier ones.
 */
#include "frontend/primary_touch.h"
#include "engine/input.h"
#include "engine/math.h"

#include <gtest/gtest.h>

#include <vector>

namespace sb {
namespace {

enum class Kind { Down, Move, Up, Abandon };

// One finger event; for Abandon the id and position are placeholders that are not passed on.
struct Touch {
  Kind kind;
  long id;
  float x, y;
};

// Expected state after all the frame's touches: pressed and released tell what happened during the
// frame, held how it ended. A tap within one frame is therefore pressed and released but not held.
struct Frame {
  std::vector<Touch> touches;  // all within one frame
  bool pressed, released, held;
  Vec2 position;
};

struct TouchCase {
  const char* name;
  std::vector<Frame> frames;
};

class PrimaryTouchScript : public testing::TestWithParam<TouchCase> {};

TEST_P(PrimaryTouchScript, OnlyTheFirstFingerPressesMovesAndReleases) {
  InputCollector input;
  PrimaryTouch touch(input);
  int n = 0;
  for (const Frame& f : GetParam().frames) {
    SCOPED_TRACE(testing::Message() << "frame " << n++);
    // Has to come before the touches: it clears the last frame's press and release, while held and
    // position carry over.
    input.BeginFrame();
    for (const Touch& t : f.touches) {
      switch (t.kind) {
        case Kind::Down: touch.Down(t.id, t.x, t.y); break;
        case Kind::Move: touch.Move(t.id, t.x, t.y); break;
        case Kind::Up: touch.Up(t.id, t.x, t.y); break;
        case Kind::Abandon: touch.Abandon(); break;
      }
    }
    const InputFrame& in = input.Frame().input;
    EXPECT_EQ(in.pointerPressed, f.pressed);
    EXPECT_EQ(in.pointerReleased, f.released);
    EXPECT_EQ(in.pointerHeld, f.held);
    // Exact comparison works because the coordinates are small whole numbers passed through
    // without scaling.
    EXPECT_EQ(in.pointerPosition.x, f.position.x);
    EXPECT_EQ(in.pointerPosition.y, f.position.y);
  }
}

using K = Kind;
// In NextPressAfterTheFirstLifts finger 2 does not take over when finger 1 lifts; it takes the new
// finger 3 to press again. In the last case Abandon releases at the old position (30, 40), and the
// late Up at (99, 99) is ignored because its finger no longer owns the pointer.
INSTANTIATE_TEST_SUITE_P(
    Fingers, PrimaryTouchScript,
    testing::Values(
        TouchCase{"OneFingerTap",
                  {{{{K::Down, 7, 10, 20}}, true, false, true, {10, 20}},
                   {{{K::Move, 7, 12, 22}}, false, false, true, {12, 22}},
                   {{{K::Up, 7, 13, 23}}, false, true, false, {13, 23}}}},
        TouchCase{"TapWithinOneFrame", {{{{K::Down, 1, 5, 6}, {K::Up, 1, 5, 6}}, true, true, false, {5, 6}}}},
        // A second finger is no second tap, and its moves and lift do not disturb the first.
        TouchCase{"SecondFingerIgnored",
                  {{{{K::Down, 1, 10, 10}}, true, false, true, {10, 10}},
                   {{{K::Down, 2, 90, 90}, {K::Move, 2, 95, 95}}, false, false, true, {10, 10}},
                   {{{K::Up, 2, 95, 95}}, false, false, true, {10, 10}},
                   {{{K::Up, 1, 11, 11}}, false, true, false, {11, 11}}}},
        // Once the first finger is up, the next touch down is a new press even while another is held.
        TouchCase{"NextPressAfterTheFirstLifts",
                  {{{{K::Down, 1, 10, 10}, {K::Down, 2, 50, 50}}, true, false, true, {10, 10}},
                   {{{K::Up, 1, 10, 10}}, false, true, false, {10, 10}},
                   {{{K::Down, 3, 70, 70}}, true, false, true, {70, 70}}}},
        TouchCase{"AbandonReleasesOnceAndOnlyWhenHeld",
                  {{{{K::Abandon, 0, 0, 0}}, false, false, false, {0, 0}},
                   {{{K::Down, 4, 30, 40}}, true, false, true, {30, 40}},
                   {{{K::Abandon, 0, 0, 0}, {K::Up, 4, 99, 99}}, false, true, false, {30, 40}}}}),
    [](const testing::TestParamInfo<TouchCase>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace sb
