// Order of the component hooks across loads, activation, creation mid-frame and destruction.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/game_object.h"
#include "tests/engine/scene_fixture.h"
#include "engine/component.h"
#include "engine/ref.h"
#include "engine/scene.h"
#include "engine/time.h"
#include "engine/transform.h"

namespace sb {
namespace {

using Trace = std::vector<std::string>;

// Appends "<object>.<Hook>" for every hook; the callbacks let a test act from inside a hook.
class Probe : public Component {
 public:
  explicit Probe(Trace& trace) : trace_(trace) {}
  // Each runs after its hook has been noted, so whatever the callback sets off appears later in
  // the trace. An empty one is skipped.
  std::function<void()> onEnable, onUpdate, onDestroy;

 protected:
  void Awake() override { Note("Awake"); }
  void OnEnable() override {
    Note("OnEnable");
    if (onEnable) onEnable();
  }
  void OnDisable() override { Note("OnDisable"); }
  void Start() override { Note("Start"); }
  void Update() override {
    Note("Update");
    if (onUpdate) onUpdate();
  }
  void OnDestroy() override {
    Note("OnDestroy");
    if (onDestroy) onDestroy();
  }
  void OnApplicationPause(bool paused) override { Note(paused ? "Pause(true)" : "Pause(false)"); }

 private:
  void Note(const char* hook) { trace_.push_back(gameObject().name + "." + hook); }
  Trace& trace_;
};

class LifecycleTest : public test::SceneFixture {
 protected:
  // Outside BeginBuild/EndBuild a Probe on an active object wakes inside AddComponent, so Awake
  // and OnEnable are already in the trace when this returns. An onEnable callback set afterwards
  // misses that first call, unless the object was inactive or still being built.
  GameObject* Make(const char* name, GameObject* parent = nullptr, Probe** probe = nullptr) {
    GameObject* o = scene.CreateObject(name, parent ? &parent->transform : nullptr);
    Probe* p = o->AddComponent<Probe>(trace);
    if (probe) *probe = p;
    return o;
  }
  // Runs `action` once, in the hook of the frame with this number.
  static std::function<void()> AtFrame(int frame, std::function<void()> action) {
    // The action is copied into the callback, but anything it captured by reference must still
    // exist when that frame runs.
    return [frame, action] {
      if (Time::FrameCount() == frame) action();
    };
  }
  Trace trace;
};

TEST_F(LifecycleTest, LoadWakesActiveObjectsAndAnInactiveOneAtItsFirstActivation) {
  // Holds the hooks back until EndBuild, which then wakes the whole set in creation order. C is
  // switched off before it gets its Probe and stays silent at load.
  scene.BeginBuild();
  Probe* a = nullptr;
  Make("A", nullptr, &a);
  Make("B");
  GameObject* c = scene.CreateObject("C");
  c->SetActive(false);
  c->AddComponent<Probe>(trace);
  // C wakes inside A's Update, so its Awake and OnEnable land between A.Update and B.Update. Its
  // Start waits for frame 3, where it runs ahead of all the Updates.
  a->onUpdate = AtFrame(2, [c] { c->SetActive(true); });
  scene.EndBuild();
  Frames(3);
  EXPECT_EQ(trace, (Trace{"A.Awake", "A.OnEnable", "B.Awake", "B.OnEnable",     // load
                          "A.Start", "B.Start", "A.Update", "B.Update",          // frame 1
                          "A.Update", "C.Awake", "C.OnEnable", "B.Update",      // frame 2
                          "C.Start", "A.Update", "B.Update", "C.Update"}));     // frame 3
}

TEST_F(LifecycleTest, EnableAndDisableStayPaired) {
  Probe* q = nullptr;
  GameObject* p = Make("P");
  GameObject* child = Make("Q", p, &q);
  Frame();
  // Drops the wake hooks and the first frame's Start and Update, so the expected trace begins with
  // the switching.
  trace.clear();
  p->SetActive(false);
  child->SetActive(false);  // already off through its parent
  // Only P comes back: the child's own switch is off by now, so it needs the next call as well.
  p->SetActive(true);
  child->SetActive(true);
  q->SetEnabled(false);
  // Repeating the same value must not give a second OnDisable.
  q->SetEnabled(false);
  p->SetActive(false);
  p->SetActive(true);  // the disabled component stays off
  q->SetEnabled(true);
  // Both had their Start in the first frame, and switching off and on does not repeat it, so only
  // the Updates follow.
  Frame();
  EXPECT_EQ(trace, (Trace{"P.OnDisable", "Q.OnDisable", "P.OnEnable", "Q.OnEnable", "Q.OnDisable", "P.OnDisable",
                          "P.OnEnable", "Q.OnEnable", "P.Update", "Q.Update"}));
}

TEST_F(LifecycleTest, StartWaitsForAFrameInWhichTheComponentIsEnabled) {
  Probe* r = nullptr;
  Make("R", nullptr, &r);
  r->SetEnabled(false);
  // R is disabled here, so this frame adds nothing to the trace. Start comes in the next one,
  // once, ahead of that frame's Update.
  Frame();
  r->SetEnabled(true);
  Frames(2);
  EXPECT_EQ(trace, (Trace{"R.Awake", "R.OnEnable", "R.OnDisable", "R.OnEnable", "R.Start", "R.Update", "R.Update"}));
}

TEST_F(LifecycleTest, ObjectsCreatedDuringUpdateWakeAtOnceAndStartNextFrame) {
  Probe* a = nullptr;
  Make("A", nullptr, &a);
  Make("B");
  auto tree = [this](Scene& s) {
    GameObject* root = s.CreateObject("T");
    root->AddComponent<Probe>(trace);
    s.CreateObject("TC", &root->transform)->AddComponent<Probe>(trace);
    return root;
  };
  // The lambda holds `tree` by reference, which works because frame 2 runs below, while this test
  // is still on the stack.
  a->onUpdate = AtFrame(2, [&] {
    Make("N");
    scene.Instantiate(tree);
  });
  Frame();
  trace.clear();
  Frames(2);
  EXPECT_EQ(trace, (Trace{"A.Update", "N.Awake", "N.OnEnable", "T.Awake", "T.OnEnable", "TC.Awake", "TC.OnEnable",
                          "B.Update",  // frame 2: the new objects get no Update yet
                          "N.Start", "T.Start", "TC.Start", "A.Update", "B.Update", "N.Update", "T.Update",
                          "TC.Update"}));
}

TEST_F(LifecycleTest, DestroyRunsTheLastHooksAtTheEndOfTheFrame) {
  Probe* a = nullptr;
  Probe* bcProbe = nullptr;
  Make("A", nullptr, &a);
  GameObject* b = Make("B");
  Make("BC", b, &bcProbe);
  GameObject* never = scene.CreateObject("Never");  // never woke, so it gets no hooks
  never->SetActive(false);
  never->AddComponent<Probe>(trace);
  Make("C");
  // A Ref turns false once its target is gone, so it can be tested after the sweep, when the plain
  // pointers b and bcProbe must no longer be used.
  Ref<GameObject> refB = b;
  Ref<Probe> refChild = bcProbe;
  bool aliveAtDraw = false;
  // Assigned anew at each draw, so the value checked after the second Frame() is that of frame 2:
  // Destroy has been called, but the objects last until the drawing is done.
  draw = [&] { aliveAtDraw = refB && refChild; };
  a->onUpdate = AtFrame(2, [&] {
    scene.Destroy(b);
    scene.Destroy(never);
  });
  Frame();
  trace.clear();
  Frame();
  EXPECT_TRUE(aliveAtDraw);
  EXPECT_FALSE(refB);
  EXPECT_FALSE(refChild);
  EXPECT_EQ(scene.FindObjectByName("BC"), nullptr);
  Frame();
  // B and BC still get their Update after A has destroyed them. At the end all OnDisable calls
  // come before the first OnDestroy, parent before child.
  EXPECT_EQ(trace, (Trace{"A.Update", "B.Update", "BC.Update", "C.Update",                 // frame 2
                          "B.OnDisable", "BC.OnDisable", "B.OnDestroy", "BC.OnDestroy",  // its end
                          "A.Update", "C.Update"}));
  // Five objects were created; B, BC and Never are gone, which leaves A and C.
  EXPECT_EQ(scene.objects().size(), 2u);
}

TEST_F(LifecycleTest, ObjectDestroyedFromOnDestroyGetsItsHooksInTheNextSweep) {
  Probe* a = nullptr;
  Probe* b = nullptr;
  Make("A", nullptr, &a);
  GameObject* owner = Make("B", nullptr, &b);
  GameObject* companion = Make("D");
  Ref<GameObject> refD = companion;
  // Runs during the sweep at the end of frame 2. D is not added to the sweep under way: it gets
  // one more Update in frame 3 and is removed at the end of that frame.
  b->onDestroy = [&] { scene.Destroy(companion); };
  a->onUpdate = AtFrame(2, [&] { scene.Destroy(owner); });
  Frame();
  trace.clear();
  Frames(3);
  EXPECT_EQ(trace, (Trace{"A.Update", "B.Update", "D.Update", "B.OnDisable", "B.OnDestroy",  // frame 2
                          "A.Update", "D.Update", "D.OnDisable", "D.OnDestroy",              // frame 3
                          "A.Update"}));
  EXPECT_FALSE(refD);
  EXPECT_EQ(scene.componentCount(), 1u);
}

TEST_F(LifecycleTest, SwitchingTheObjectOffInsideOnEnableKeepsThePairing) {
  // X switches itself off from its first component's first OnEnable.
  scene.BeginBuild();
  GameObject* x = scene.CreateObject("X");
  Probe* first = x->AddComponent<Probe>(trace);
  x->AddComponent<Probe>(trace);
  bool once = true;
  first->onEnable = [&] {
    // The exchange lets only the first OnEnable switch X off; the activation below must be left to
    // finish.
    if (std::exchange(once, false)) x->SetActive(false);
  };
  scene.EndBuild();
  EXPECT_FALSE(x->activeInHierarchy());
  x->SetActive(true);
  // The first activation ends before the second Probe is reached, so that one has no Awake yet. On
  // the second activation the first Probe gets just OnEnable, and the other its Awake and
  // OnEnable.
  EXPECT_EQ(trace, (Trace{"X.Awake", "X.OnEnable", "X.OnDisable", "X.OnEnable", "X.Awake", "X.OnEnable"}));
}

TEST_F(LifecycleTest, ChildSwitchingItsParentOffStopsTheRestOfTheActivation) {
  GameObject* p = scene.CreateObject("P");
  // Keeps the whole tree asleep while it is built, so C1's callback is in place before its first
  // OnEnable.
  p->SetActive(false);
  p->AddComponent<Probe>(trace);
  Probe* c1 = nullptr;
  Make("C1", p, &c1);
  GameObject* c2 = Make("C2", p);
  bool once = true;
  c1->onEnable = [&] {
    if (std::exchange(once, false)) p->SetActive(false);
  };
  p->SetActive(true);
  EXPECT_FALSE(c2->activeInHierarchy());
  p->SetActive(true);
  // P and C1 were already enabled and get a matching OnDisable. C2 was not reached, so it gets
  // neither hook then and wakes in the second activation.
  EXPECT_EQ(trace, (Trace{"P.Awake", "P.OnEnable", "C1.Awake", "C1.OnEnable", "P.OnDisable", "C1.OnDisable",
                          "P.OnEnable", "C1.OnEnable", "C2.Awake", "C2.OnEnable"}));
  EXPECT_TRUE(c2->activeInHierarchy());
}

TEST_F(LifecycleTest, ApplicationPauseReachesRunningComponentsOncePerChange) {
  Make("A");
  Probe* b = nullptr;
  Make("B", nullptr, &b);
  b->SetEnabled(false);
  // B's component is disabled and C's object inactive, so neither counts as running and only A
  // hears of the pause.
  Make("C")->SetActive(false);
  trace.clear();
  loop.SetPaused(true);
  // The state is already paused, so this call must add nothing.
  loop.SetPaused(true);
  loop.SetPaused(false);
  EXPECT_EQ(trace, (Trace{"A.Pause(true)", "A.Pause(false)"}));
}

}  // namespace
}  // namespace sb
