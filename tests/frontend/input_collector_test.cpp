/*
 * Plays scripted window events into an InputCollector and compares what it reports after each
 * frame. Every frame runs in the same order: BeginFrame, then the events, then a read of Frame.
 * One collector lives through a whole script, so the held button and the pause carry over from
 * frame to frame, while presses, releases and key taps show only in the frame where they happen.
 * The pointer position has a separate test.
 */
#include "frontend/input_collector.h"
#include "engine/event.h"

#include <gtest/gtest.h>

#include <vector>

namespace sb {
namespace {

enum class Event { Press, Release, Tap, Blur, Focus, Iconify, Restore };

// The scripts fill these by position, so reordering the fields would silently change what every
// row expects.
struct Expect {
  bool pressed, released, held, keyTap, paused, pauseChanged;
};

struct Step {
  std::vector<Event> events;  // all within one frame
  Expect expect;
};

struct Script {
  const char* name;
  std::vector<Step> frames;
};

// There is no default case, so a compiler that warns about unhandled enumerators will point out a
// new Event that is not sent.
void Send(InputCollector& input, Event e) {
  switch (e) {
    case Event::Press: input.OnPrimaryButton(true); break;
    case Event::Release: input.OnPrimaryButton(false); break;
    case Event::Tap: input.OnTapKey(); break;
    case Event::Blur: input.OnFocus(false); break;
    case Event::Focus: input.OnFocus(true); break;
    case Event::Iconify: input.OnIconify(true); break;
    case Event::Restore: input.OnIconify(false); break;
  }
}

class InputCollectorScript : public testing::TestWithParam<Script> {};

TEST_P(InputCollectorScript, ReportsEachFrame) {
  InputCollector input;
  int frame = 0;
  for (const Step& step : GetParam().frames) {
    SCOPED_TRACE(testing::Message() << "frame " << frame++);
    // Starts the frame before any event arrives, so that the previous frame's edges are gone:
    // after a click, the next empty frame must report nothing.
    input.BeginFrame();
    for (Event e : step.events) Send(input, e);
    // Read only after all the events, because pause is judged by where the frame ends: Blur then
    // Focus gives neither paused nor pauseChanged.
    const WindowFrame& f = input.Frame();
    EXPECT_EQ(f.input.pointerPressed, step.expect.pressed);
    EXPECT_EQ(f.input.pointerReleased, step.expect.released);
    EXPECT_EQ(f.input.pointerHeld, step.expect.held);
    EXPECT_EQ(f.input.keyTap, step.expect.keyTap);
    EXPECT_EQ(f.paused, step.expect.paused);
    EXPECT_EQ(f.pauseChanged, step.expect.pauseChanged);
  }
}

using E = Event;
// The window counts as paused while it is unfocused or iconified, so after both happen, Focus
// alone leaves it paused and Restore then reports the change. Losing focus with the button down
// yields a release at once, and regaining it yields no new press. A repeated press or release, in
// the same frame or a later one, adds no second edge.
INSTANTIATE_TEST_SUITE_P(
    Scripts, InputCollectorScript,
    testing::Values(
        Script{"ClickWithinOneFrame",
               {{{E::Press, E::Release}, {true, true, false, false, false, false}},
                {{}, {false, false, false, false, false, false}}}},
        Script{"PressHoldRelease",
               {{{E::Press}, {true, false, true, false, false, false}},
                {{}, {false, false, true, false, false, false}},
                {{E::Release}, {false, true, false, false, false, false}}}},
        Script{"DoubledEdgesCountOnce",
               {{{E::Press, E::Press}, {true, false, true, false, false, false}},
                {{E::Press}, {false, false, true, false, false, false}},
                {{E::Release, E::Release}, {false, true, false, false, false, false}},
                {{E::Release}, {false, false, false, false, false, false}}}},
        Script{"KeyTapPressesNoButton",
               {{{E::Tap}, {false, false, false, true, false, false}},
                {{}, {false, false, false, false, false, false}}}},
        Script{"FocusLostAndBack",
               {{{E::Blur}, {false, false, false, false, true, true}},
                {{}, {false, false, false, false, true, false}},
                {{E::Focus}, {false, false, false, false, false, true}}}},
        Script{"FlickerWithinAFrameIsNoChange", {{{E::Blur, E::Focus}, {false, false, false, false, false, false}}}},
        Script{"IconifiedStaysPausedWhenRefocused",
               {{{E::Iconify, E::Blur}, {false, false, false, false, true, true}},
                {{E::Focus}, {false, false, false, false, true, false}},
                {{E::Restore}, {false, false, false, false, false, true}}}},
        Script{"FocusLostMidPressReleases",
               {{{E::Press}, {true, false, true, false, false, false}},
                {{E::Blur}, {false, true, false, false, true, true}},
                {{E::Focus}, {false, false, false, false, false, true}}}}),
    [](const testing::TestParamInfo<Script>& p) { return p.param.name; });

// Cursor coordinates are multiplied by a scale for each axis: 10.5 × 2 = 21 and 20 × 1.5 = 30. The
// second frame gets no cursor event, so BeginFrame must clear the edges but keep the position.
TEST(InputCollector, PositionIsInFramebufferPixelsAndPersists) {
  InputCollector input;
  input.BeginFrame();
  input.OnCursor(10.5, 20, 2.0f, 1.5f);
  EXPECT_FLOAT_EQ(input.Frame().input.pointerPosition.x, 21.0f);
  EXPECT_FLOAT_EQ(input.Frame().input.pointerPosition.y, 30.0f);
  input.BeginFrame();
  EXPECT_FLOAT_EQ(input.Frame().input.pointerPosition.x, 21.0f);
  EXPECT_FLOAT_EQ(input.Frame().input.pointerPosition.y, 30.0f);
}

}  // namespace
}  // namespace sb
