/*
 * Feeds made-up button, key, focus, iconify and cursor events to an InputCollector and checks what
 * it reports frame by frame. Two table-driven suites share one pattern: call BeginFrame, Send that
 * frame's events, then compare Frame() with the expected row. One collector lives through a whole
 * case, so a held button, a pause or a waiting press carries into later rows, and the order of
 * rows matters. The first suite checks the flags alone; the second also checks where the pointer
 * is said to be. A last test covers cursor scaling.
 */
#include "frontend/input_collector.h"
#include "engine/event.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace sb {
namespace {

enum class Event { Press, Release, Tap, Blur, Focus, Iconify, Restore };

struct Expect {
  // The tables below fill these by position, so reordering them would silently change what the
  // rows mean. Pressed and released are edges of one frame, while held is the state at its end: a
  // click inside one frame is true, true, false.
  bool pressed, released, held, keyTap, paused, pauseChanged;
};

struct Step {
  std::vector<Event> events;  // all within one frame
  Expect expect;
};

struct Script {
  // Becomes the suffix of the test's name, so it must be unique in the suite and free of spaces
  // and punctuation.
  const char* name;
  std::vector<Step> frames;
};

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
    // Must come before the events: it ends the previous frame's edges, so a press reported in one
    // row is not reported again in the next.
    input.BeginFrame();
    for (Event e : step.events) Send(input, e);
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
// The second Press of a doubled pair gives no new edge, as the button is already down. Pausing has
// two causes: after Iconify and Blur, Focus alone leaves paused true with no change, and only
// Restore ends it. Losing focus in mid-press reports a release, and regaining it does not bring
// the press back.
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

// Quick presses at two places within one slow frame, as on an advert's Skip and then at once on
// Play beneath it: each frame holds a press, a release, or a press and then its release, so a
// release followed by a new press splits, and each edge is heard where it came.
enum class Pointer { DownAtSkip, UpAtSkip, DownAtPlay, UpAtPlay, MoveAway, Blur };

// The x is 270 throughout, so y alone tells the places apart.
constexpr float kSkipY = 195, kPlayY = 745, kAwayY = 400;

struct Heard {
  bool pressed, released, held;
  // Where the frame's edge happened, which may differ from where the cursor was last sent.
  float y;
};

struct PointerCase {
  const char* name;
  std::vector<std::vector<Pointer>> polls;  // each frame's events; frames past the list poll nothing
  std::vector<Heard> frames;
};

// Found by googletest through argument-dependent lookup, so a failure shows the case's name
// instead of raw bytes.
void PrintTo(const PointerCase& c, std::ostream* out) { *out << c.name; }

// The cursor moves before the button changes, so the edge belongs to the new place. A scale of 1
// keeps the coordinates as given. Blur sends no position, so the release it causes is expected at
// the last press.
void Send(InputCollector& input, Pointer p) {
  switch (p) {
    case Pointer::DownAtSkip: input.OnCursor(270, kSkipY, 1, 1); input.OnPrimaryButton(true); break;
    case Pointer::UpAtSkip: input.OnCursor(270, kSkipY, 1, 1); input.OnPrimaryButton(false); break;
    case Pointer::DownAtPlay: input.OnCursor(270, kPlayY, 1, 1); input.OnPrimaryButton(true); break;
    case Pointer::UpAtPlay: input.OnCursor(270, kPlayY, 1, 1); input.OnPrimaryButton(false); break;
    case Pointer::MoveAway: input.OnCursor(270, kAwayY, 1, 1); break;
    case Pointer::Blur: input.OnFocus(false); break;
  }
}

class InputCollectorOrder : public testing::TestWithParam<PointerCase> {};

TEST_P(InputCollectorOrder, EachFrameHearsItsEdgesInOrderWhereTheyCame) {
  InputCollector input;
  const PointerCase& c = GetParam();
  // Runs over the expected frames, not the polls, since held-back edges need extra frames to come
  // out.
  for (size_t frame = 0; frame < c.frames.size(); ++frame) {
    SCOPED_TRACE(testing::Message() << "frame " << frame);
    input.BeginFrame();
    if (frame < c.polls.size())
      for (Pointer p : c.polls[frame]) Send(input, p);
    const InputFrame& f = input.Frame().input;
    EXPECT_EQ(f.pointerPressed, c.frames[frame].pressed);
    EXPECT_EQ(f.pointerReleased, c.frames[frame].released);
    EXPECT_EQ(f.pointerHeld, c.frames[frame].held);
    EXPECT_FLOAT_EQ(f.pointerPosition.y, c.frames[frame].y);
  }
}

using P = Pointer;
// In the first case, frame 1 polls a release at 195 and a press at 745 but reports only the
// release; frame 2 then reports the waiting press together with its own release, both at 745. In
// PressWaitsWhileThePointerMovesOn the cursor has already gone to 400, yet the waiting press is
// still heard at 745.
INSTANTIATE_TEST_SUITE_P(
    Polls, InputCollectorOrder,
    testing::Values(
        PointerCase{"ReleaseOnSkipThenPressOnPlay",
                    {{P::DownAtSkip}, {P::UpAtSkip, P::DownAtPlay}, {P::UpAtPlay}},
                    {{true, false, true, kSkipY}, {false, true, false, kSkipY}, {true, true, false, kPlayY},
                     {false, false, false, kPlayY}}},
        PointerCase{"TwoClicksInOneFrame",
                    {{P::DownAtSkip, P::UpAtSkip, P::DownAtPlay, P::UpAtPlay}},
                    {{true, true, false, kSkipY}, {true, true, false, kPlayY}, {false, false, false, kPlayY}}},
        PointerCase{"PressWaitsWhileThePointerMovesOn",
                    {{P::DownAtSkip, P::UpAtSkip, P::DownAtPlay, P::MoveAway}, {}, {P::UpAtPlay}},
                    {{true, true, false, kSkipY}, {true, false, true, kPlayY}, {false, true, false, kPlayY},
                     {false, false, false, kPlayY}}},
        PointerCase{"ThreeClicksTakeThreeFrames",
                    {{P::DownAtPlay, P::UpAtPlay, P::DownAtSkip, P::UpAtSkip, P::DownAtPlay, P::UpAtPlay}},
                    {{true, true, false, kPlayY}, {true, true, false, kSkipY}, {true, true, false, kPlayY},
                     {false, false, false, kPlayY}}},
        PointerCase{"FocusLostBehindAWaitingPressReleasesIt",
                    {{P::DownAtSkip, P::UpAtSkip, P::DownAtPlay, P::Blur}},
                    {{true, true, false, kSkipY}, {true, true, false, kPlayY}, {false, false, false, kPlayY}}}),
    [](const testing::TestParamInfo<PointerCase>& p) { return std::string(p.param.name); });

TEST(InputCollector, PositionIsInFramebufferPixelsAndPersists) {
  InputCollector input;
  input.BeginFrame();
  // The scales multiply each axis separately: 10.5 * 2 = 21 and 20 * 1.5 = 30. Unequal factors
  // would expose swapped axes.
  input.OnCursor(10.5, 20, 2.0f, 1.5f);
  EXPECT_FLOAT_EQ(input.Frame().input.pointerPosition.x, 21.0f);
  EXPECT_FLOAT_EQ(input.Frame().input.pointerPosition.y, 30.0f);
  // No cursor event follows, so the position must outlive the new frame, unlike the edges.
  input.BeginFrame();
  EXPECT_FLOAT_EQ(input.Frame().input.pointerPosition.x, 21.0f);
  EXPECT_FLOAT_EQ(input.Frame().input.pointerPosition.y, 30.0f);
}

}  // namespace
}  // namespace sb
