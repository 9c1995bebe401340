// Timed routines: when waits resume, and how stopping and switching objects off end them.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/game_object.h"
#include "tests/engine/scene_fixture.h"
#include "engine/component.h"
#include "engine/ref.h"
#include "engine/routine.h"
#include "engine/scene.h"
#include "engine/time.h"

namespace sb {
namespace {

using Trace = std::vector<std::string>;

// Lets a test inject code into the component's hooks. Start first runs in the next frame, so a
// test can still set onStart after MakeRunner returns.
class Runner : public Component {
 public:
  std::function<void()> onStart, onUpdate;

 protected:
  void Start() override {
    if (onStart) onStart();
  }
  void Update() override {
    if (onUpdate) onUpdate();
  }
};

// "<frame> <what>", so one trace shows both order and timing.
void Note(Trace* trace, const std::string& what) { trace->push_back(std::to_string(Time::FrameCount()) + " " + what); }

class RoutineTest : public test::SceneFixture {
 protected:
  Runner* MakeRunner() {
    object = scene.CreateObject("Runner");
    return object->AddComponent<Runner>();
  }
  GameObject* object = nullptr;
  Trace trace;
};

// The arguments are copied into the coroutine, but the trace is only pointed to and must outlive
// the routine.
Routine WaitThenNote(float seconds, Trace* trace) {
  co_await Wait(seconds);
  Note(trace, "resumed");
}

struct WaitCase {
  int startFrame;
  float seconds, dt;
  int framesLater;
};

class WaitTest : public RoutineTest, public testing::WithParamInterface<WaitCase> {};

// The routine is started from Update in the chosen frame. For a start in frame 3 with a wait of 4
// frames, 9 frames run and the trace must be just "7 resumed"; the 2 spare frames would show a
// second resume.
TEST_P(WaitTest, ResumesOnTheFirstFrameThatLongAfterTheStart) {
  const WaitCase& c = GetParam();
  dt = c.dt;
  Runner* runner = MakeRunner();
  runner->onUpdate = [&] {
    if (Time::FrameCount() == c.startFrame) runner->StartCoroutine(WaitThenNote(c.seconds, &trace));
  };
  Frames(c.startFrame + c.framesLater + 2);
  EXPECT_EQ(trace, Trace{std::to_string(c.startFrame + c.framesLater) + " resumed"});
}

// A wait of 0.25 at 0.1 per frame rounds up to 3 frames. One second at 1/60 must take exactly 60,
// whatever float rounding does to the sum.
INSTANTIATE_TEST_SUITE_P(Frames, WaitTest,
                         testing::Values(WaitCase{1, 0.4f, 0.1f, 4}, WaitCase{3, 0.4f, 0.1f, 4},
                                         WaitCase{1, 0.25f, 0.1f, 3}, WaitCase{2, 1.0f, 1 / 60.0f, 60}));

Routine TwiceAtEndOfFrame(Trace* trace) {
  Note(trace, "routine");
  co_await WaitForEndOfFrame();
  Note(trace, "end of frame");
  co_await WaitForEndOfFrame();
  Note(trace, "end of frame");
}

// Awaiting the end of frame again from within that step must wait for the next frame, so the
// second note belongs to frame 2, not 1. Frame 3 has no routine left to resume.
TEST_F(RoutineTest, EndOfFrameResumesAfterTheDrawOfTheSameFrame) {
  Runner* runner = MakeRunner();
  runner->onUpdate = [&] { Note(&trace, "update"); };
  runner->onStart = [&] { runner->StartCoroutine(TwiceAtEndOfFrame(&trace)); };
  draw = [&] { Note(&trace, "draw"); };
  Frames(3);
  EXPECT_EQ(trace, (Trace{"1 routine", "1 update", "1 draw", "1 end of frame", "2 update", "2 draw",
                          "2 end of frame", "3 update", "3 draw"}));
}

// Never returns by itself, so the count keeps growing unless something stops the routine. At the
// fixture's 0.1 per frame it ticks once a frame, beginning with the frame after its start.
Routine Tick(int* ticks) {
  for (;;) {
    co_await Wait(0.1f);
    ++*ticks;
  }
}

TEST_F(RoutineTest, StopAllCoroutinesEndsEveryRoutineOfTheComponent) {
  Runner* runner = MakeRunner();
  int ticks = 0;
  runner->onStart = [&] {
    runner->StartCoroutine(Tick(&ticks));
    runner->StartCoroutine(Tick(&ticks));
  };
  Frames(3);
  // Both routines start in frame 1 and tick in frames 2 and 3, which makes 2 * 2.
  EXPECT_EQ(ticks, 4);
  runner->StopAllCoroutines();
  // The count drops at once, without waiting for another frame.
  EXPECT_EQ(scene.routines().Count(), 0u);
  Frames(3);
  EXPECT_EQ(ticks, 4);
}

// Stopping from inside can't cut off code that is already running: the routine carries on to its
// next wait and is dropped there.
Routine StopsItself(Runner* owner, Trace* trace) {
  Note(trace, "before stop");
  owner->StopAllCoroutines();
  Note(trace, "up to the next wait");
  co_await Wait(0.1f);
  Note(trace, "never");
}

TEST_F(RoutineTest, StopFromInsideEndsTheRoutineAtItsNextWait) {
  Runner* runner = MakeRunner();
  runner->onStart = [&] { runner->StartCoroutine(StopsItself(runner, &trace)); };
  Frames(3);
  EXPECT_EQ(trace, (Trace{"1 before stop", "1 up to the next wait"}));
  EXPECT_EQ(scene.routines().Count(), 0u);
}

TEST_F(RoutineTest, SwitchingTheObjectOffEndsItsRoutines) {
  Runner* runner = MakeRunner();
  int ticks = 0;
  runner->onStart = [&] { runner->StartCoroutine(Tick(&ticks)); };
  Frames(2);
  object->SetActive(false);
  EXPECT_EQ(scene.routines().Count(), 0u);
  // Switching back on must neither revive the old routine nor run Start again; either would push
  // the ticks past the 1 made in frame 2.
  object->SetActive(true);
  Frames(3);
  EXPECT_EQ(ticks, 1);
  runner->StartCoroutine(Tick(&ticks));  // a running component may start one again
  EXPECT_EQ(scene.routines().Count(), 1u);
}

// Routines that end their own object's run from inside; the scheduler must not free a frame
// whose code is still running.
Routine OffAsLastStep(GameObject* o, Trace* trace) {
  // No wait follows the switch-off, so the routine is ended from outside and runs to its own end
  // within the same resume.
  co_await Wait(0.1f);
  Note(trace, "off");
  o->SetActive(false);
}
Routine OffThenWait(GameObject* o, Trace* trace) {
  co_await Wait(0.1f);
  o->SetActive(false);
  Note(trace, "off");
  co_await Wait(0.1f);
  Note(trace, "never");
}
// Switches the object off while the StartCoroutine call that launched it is still on the stack,
// before the routine has ever waited.
Routine OffInFirstStep(GameObject* o, Trace* trace) {
  Note(trace, "off");
  o->SetActive(false);
  co_await Wait(0.1f);
  Note(trace, "never");
}
Routine DestroyThenWait(GameObject* o, Trace* trace) {
  co_await Wait(0.1f);
  // Destroy takes effect later in the frame, so the object is still valid here and the next note
  // is still written.
  o->scene().Destroy(o);
  Note(trace, "off");
  co_await Wait(0.1f);  // the object is swept first
  Note(trace, "never");
}

struct SelfStopCase {
  const char* name;
  Routine (*routine)(GameObject*, Trace*);
  const char* expected;
};

const SelfStopCase kSelfStop[] = {
    {"off as the last step", OffAsLastStep, "2 off"},
    {"off, then a wait", OffThenWait, "2 off"},
    {"off in the first step", OffInFirstStep, "1 off"},
    {"destroyed, then a wait", DestroyThenWait, "2 off"},
};

// GoogleTest finds this through the argument's namespace, so it must stay beside the struct;
// failures then show the case name instead of raw bytes.
void PrintTo(const SelfStopCase& c, std::ostream* os) { *os << c.name; }

class SelfStopTest : public RoutineTest, public testing::WithParamInterface<SelfStopCase> {};

TEST_P(SelfStopTest, RoutineEndingItsOwnObjectStopsCleanly) {
  const SelfStopCase& c = GetParam();
  Runner* runner = MakeRunner();
  Runner* bystander = object->AddComponent<Runner>();  // its routine ends with the object
  int ticks = 0;
  // An endless routine on a second component of the same object. Stopping only the routine that
  // triggered the switch-off would leave this one in the final count.
  bystander->StartCoroutine(Tick(&ticks));
  runner->onStart = [&] { runner->StartCoroutine(c.routine(object, &trace)); };
  Ref<Runner> refRunner = runner;
  // The traces end in frame 2 at the latest, so the third frame gives a wrongly kept routine the
  // chance to add "never".
  Frames(3);
  EXPECT_EQ(trace, Trace{c.expected});
  // The destroyed case leaves a null reference and the others a disabled component. The null check
  // has to come first, as it guards the access after it.
  EXPECT_TRUE(!refRunner || !refRunner->isActiveAndEnabled());
  EXPECT_EQ(scene.routines().Count(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, SelfStopTest, testing::ValuesIn(kSelfStop));

Routine Inner(Trace* trace) {
  Note(trace, "inner start");
  co_await Wait(0.1f);
  Note(trace, "inner end");
}

Routine Outer(Runner* owner, Trace* trace) {
  Note(trace, "outer start");
  owner->StartCoroutine(Inner(trace));  // runs up to its first wait at once
  Note(trace, "outer continues");
  co_await Wait(0.1f);
  Note(trace, "outer resumed");
  owner->StartCoroutine(Inner(trace));
  // Counted from frame 2, where the outer routine resumed, so it ends in frame 4, while the inner
  // one started in the same frame ends in frame 3.
  co_await Wait(0.2f);
  Note(trace, "outer end");
}

TEST_F(RoutineTest, RoutinesStartedFromARoutineRunAtOnceAndKeepTheirOwnWaits) {
  Runner* runner = MakeRunner();
  runner->onStart = [&] { runner->StartCoroutine(Outer(runner, &trace)); };
  Frames(5);
  // In frame 2 the outer routine and the first inner one are both due, and the outer, started
  // earlier, goes first. The new inner one it starts runs straight to its wait, ahead of the first
  // one's end.
  EXPECT_EQ(trace, (Trace{"1 outer start", "1 inner start", "1 outer continues", "2 outer resumed", "2 inner start",
                          "2 inner end", "3 inner end", "4 outer end"}));
  EXPECT_EQ(scene.routines().Count(), 0u);
}

}  // namespace
}  // namespace sb
