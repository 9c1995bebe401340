// Falling bodies resting on boxes, trigger enter/exit, and ray casts.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "engine/collider.h"
#include "engine/game_object.h"
#include "engine/physics_world.h"
#include "engine/rigidbody.h"
#include "tests/engine/scene_fixture.h"
#include "engine/component.h"
#include "engine/math.h"
#include "engine/scene.h"
#include "engine/transform.h"

namespace sb {
namespace {

using Trace = std::vector<std::string>;

class TriggerLog : public Component {
 public:
  explicit TriggerLog(Trace& trace) : trace_(trace) {}

 protected:
  void OnTriggerEnter(Collider& other) override { Note("enter", other); }
  void OnTriggerExit(Collider& other) override { Note("exit", other); }

 private:
  // Names the own object first, so the two reports of one contact can be told apart when both
  // objects carry a log.
  void Note(const char* what, Collider& other) {
    trace_.push_back(gameObject().name + " " + what + " " + other.gameObject().name);
  }
  Trace& trace_;
};

class PhysicsTest : public test::SceneFixture {
 protected:
  // The frame counts in these tests rest on this step: 60 frames make one second.
  PhysicsTest() { dt = 1 / 60.0f; }

  // The size is in full edge lengths: a box centred at y = 0 with height 1 has its top at 0.5.
  // Without a Rigidbody it stays where it is put.
  GameObject* Box(const char* name, Vec3 center, Vec3 size, bool trigger = false) {
    GameObject* o = scene.CreateObject(name);
    o->transform.localPosition = center;
    auto* box = o->AddComponent<BoxCollider>();
    box->size = size;
    box->isTrigger = trigger;
    return o;
  }
  // A ball of radius 0.5 with a falling (non-kinematic) body.
  Rigidbody* Ball(Vec3 at, bool gravity = true) {
    // `ball` points to the latest one; a second call moves the pointer and leaves the earlier ball
    // in the scene.
    ball = scene.CreateObject("Ball");
    ball->transform.localPosition = at;
    ball->AddComponent<SphereCollider>()->radius = 0.5f;
    Rigidbody* body = ball->AddComponent<Rigidbody>();
    body->useGravity = gravity;
    return body;
  }
  GameObject* ball = nullptr;
  Trace trace;
};

TEST_F(PhysicsTest, FallingBallComesToRestOnTheTopOfABox) {
  Box("Ground", {0, 0, 0}, {4, 1, 4});  // top at 0.5
  Rigidbody* body = Ball({0, 3, 0});
  // A third of a second, a fall of about half a metre. The ball has 2 m to go before it touches,
  // so it is still in the air here.
  Frames(20);
  EXPECT_LT(ball->transform.position().y, 3.0f);
  EXPECT_LT(body->velocity.get().y, 0.0f);
  Frames(100);
  Vec3 p = ball->transform.position();
  // The centre rests at the top of the box plus the radius: 0.5 + 0.5.
  EXPECT_NEAR(p.y, 1.0f, 1e-5f);
  EXPECT_EQ(p.x, 0.0f);
  EXPECT_EQ(p.z, 0.0f);
  // Exactly zero: gravity must not leave a small speed on a resting body at each step.
  EXPECT_EQ(body->velocity.get().y, 0.0f);
}

struct SlideCase {
  float startX, speed;
};

// GoogleTest finds this by its name and argument types and uses it to print the parameter.
void PrintTo(const SlideCase& c, std::ostream* os) { *os << "from x " << c.startX << " at " << c.speed << " m/s"; }

class SlideTest : public PhysicsTest, public testing::WithParamInterface<SlideCase> {};

TEST_P(SlideTest, BallCrossesTheSeamOfTwoBoxesWithoutJumping) {
  // Two boxes side by side with their tops at 0.5; the seam is at x = 1.
  Box("Left", {0, 0, 0}, {2, 1, 2});
  Box("Right", {2, 0, 0}, {2, 1, 2});
  const SlideCase& c = GetParam();
  // Starts already at rest height, top 0.5 plus radius 0.5, so any rise comes from the seam.
  Rigidbody* body = Ball({c.startX, 1.0f, 0});
  body->velocity = {c.speed, 0, 0};
  float highest = 0, fastestUp = 0;
  // At 3 m/s the ball moves 0.05 m a frame and needs about 32 frames for 1.6 m, which ends while
  // it is still over the boxes. The limit of 200 ends the loop if the ball gets stuck.
  for (int i = 0; i < 200 && std::abs(ball->transform.position().x - c.startX) < 1.6f; ++i) {
    Frame();
    highest = std::max(highest, ball->transform.position().y - 1.0f);
    fastestUp = std::max(fastestUp, body->velocity.get().y);
  }
  EXPECT_LT(highest, 1e-5f);
  EXPECT_EQ(fastestUp, 0.0f);
  EXPECT_FLOAT_EQ(body->velocity.get().x, c.speed);
  // The product of the signed distances to the seam is negative when start and end lie on opposite
  // sides: from 0.2 to about 1.8 it is roughly 0.8 * -0.8.
  EXPECT_LT((ball->transform.position().x - 1.0f) * (c.startX - 1.0f), 0.0f) << "did not cross the seam";
}

// Starting points put a frame just past the seam, where the edge of the first box is nearest.
INSTANTIATE_TEST_SUITE_P(Seams, SlideTest,
                         testing::Values(SlideCase{0.2f, 3}, SlideCase{1.8f, -3}, SlideCase{2.03f, -3},
                                         SlideCase{2.03f, -6}, SlideCase{-0.03f, 6}));

TEST_F(PhysicsTest, TriggerEnterAndExitReachBothObjectsOnce) {
  Box("Gate", {0, 0, 0}, {1, 1, 1}, true)->AddComponent<TriggerLog>(trace);
  Rigidbody* body = Ball({-2, 0, 0}, false);
  ball->AddComponent<TriggerLog>(trace);
  // The two overlap while the ball's centre is between -1 and 1, about 40 frames at 0.05 m each,
  // yet one enter per object is expected.
  body->velocity = {3, 0, 0};
  Frames(90);  // 4.5 m: through the gate and out the other side
  EXPECT_GT(ball->transform.position().x, 2.0f);
  EXPECT_EQ(trace, (Trace{"Gate enter Ball", "Ball enter Gate", "Gate exit Ball", "Ball exit Gate"}));
}

TEST_F(PhysicsTest, SwitchingAnObjectOffReportsNoExit) {
  GameObject* gate = Box("Gate", {0, 0, 0}, {1, 1, 1}, true);
  gate->AddComponent<TriggerLog>(trace);
  Ball({0, 0, 0}, false);
  ball->AddComponent<TriggerLog>(trace);
  Frame();
  // Neither this nor switching the ball off below may report an exit, so the trace holds two pairs
  // of enters and nothing else.
  gate->SetActive(false);
  Frames(3);
  gate->SetActive(true);  // still overlapping: a fresh enter
  Frame();
  ball->SetActive(false);
  Frames(3);
  EXPECT_EQ(trace, (Trace{"Gate enter Ball", "Ball enter Gate", "Gate enter Ball", "Ball enter Gate"}));
}

// A collider switched on is filed as the next step or ray begins, where it then is: a ray right
// away finds it, a ball meets it where it was put, and one switched off or destroyed before then
// leaves nothing behind.
struct SwitchedOnCase {
  const char* name;
  std::function<void(Scene& scene, GameObject& gate)> beforeTheStep;
  bool rayHits;
  Trace met;
};
void PrintTo(const SwitchedOnCase& c, std::ostream* os) { *os << c.name; }

class SwitchedOnTest : public PhysicsTest, public testing::WithParamInterface<SwitchedOnCase> {};

TEST_P(SwitchedOnTest, IsFiledWhereItIsWhenTheStepBegins) {
  Ball({0, -0.6f, 0}, false);  // under the gate's place, which a ray from above meets first
  Frame();
  GameObject* gate = Box("Gate", {0, 0, -50}, {1, 1, 1}, true);
  gate->AddComponent<TriggerLog>(trace);
  gate->SetActive(false);
  Frame();
  gate->SetActive(true);
  GetParam().beforeTheStep(scene, *gate);
  scene.physics().queriesHitTriggers = true;
  RaycastHit hit;
  bool rayHits = Physics::Raycast({0, 5, 0}, Vec3::Down(), &hit) && hit.collider->gameObject().name == "Gate";
  EXPECT_EQ(rayHits, GetParam().rayHits);
  scene.physics().queriesHitTriggers = false;
  Frames(2);
  EXPECT_EQ(trace, GetParam().met);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SwitchedOnTest,
    testing::Values(
        SwitchedOnCase{"PutOnTheBall", [](Scene&, GameObject& g) { g.transform.localPosition = Vec3::Zero(); }, true,
                       {"Gate enter Ball"}},
        SwitchedOnCase{"LeftWhereItWas", [](Scene&, GameObject&) {}, false, {}},
        SwitchedOnCase{"SwitchedOffAgain",
                       [](Scene&, GameObject& g) {
                         g.transform.localPosition = Vec3::Zero();
                         g.SetActive(false);
                       },
                       false, {}},
        SwitchedOnCase{"Destroyed", [](Scene& s, GameObject& g) { s.Destroy(&g); }, false, {}}),
    [](const testing::TestParamInfo<SwitchedOnCase>& c) { return std::string(c.param.name); });

struct RayCase {
  const char* name;
  Vec3 origin;
  float maxDistance;
  uint32_t layerMask;
  // Also decides whether a hit is expected at all; distance is not looked at for a miss.
  const char* hitName;  // null for a miss
  float distance;
};

void PrintTo(const RayCase& c, std::ostream* os) { *os << c.name; }

constexpr float kFar = std::numeric_limits<float>::infinity();
constexpr uint32_t kLayer8 = 1u << 8;

// The ground's top is at 0.5, so a ray from y = 5 travels 4.5 and a limit of 4 falls short. A ray
// that starts inside the ground does not report it but goes on to Lower, whose top is at -4.5. The
// trigger's top at 2.5 would give 2.5 if triggers counted.
const RayCase kRays[] = {
    {"down onto the ground, through a trigger", {0, 5, 0}, kFar, kDefaultRaycastLayers, "Ground", 4.5f},
    {"nothing below", {30, 5, 0}, kFar, kDefaultRaycastLayers, nullptr, 0},
    {"ground beyond the maximum distance", {0, 5, 0}, 4.0f, kDefaultRaycastLayers, nullptr, 0},
    {"from inside the ground: the box below", {0, 0, 0}, kFar, kDefaultRaycastLayers, "Lower", 4.5f},
    {"layer in the mask", {10, 5, 0}, kFar, kLayer8, "Layered", 4.5f},
    {"layer left out of the mask", {10, 5, 0}, kFar, ~kLayer8, nullptr, 0},
    {"ignore-raycast layer by default", {20, 5, 0}, kFar, kDefaultRaycastLayers, nullptr, 0},
};

class RaycastTest : public PhysicsTest, public testing::WithParamInterface<RayCase> {};

TEST_P(RaycastTest, DownwardRay) {
  Box("Ground", {0, 0, 0}, {4, 1, 4});
  Box("Lower", {0, -5, 0}, {4, 1, 4});
  Box("Volume", {0, 2, 0}, {4, 1, 4}, true);
  // The targets stand at x = 0, 10 and 20, so a downward ray meets only the boxes meant for its
  // case, and none at x = 30.
  Box("Layered", {10, 0, 0}, {2, 1, 2})->layer = 8;
  Box("Hidden", {20, 0, 0}, {2, 1, 2})->layer = kIgnoreRaycastLayer;
  const RayCase& c = GetParam();
  RaycastHit hit;
  bool found = Physics::Raycast(c.origin, Vec3::Down(), &hit, c.maxDistance, c.layerMask);
  ASSERT_EQ(found, c.hitName != nullptr);
  if (!found) return;
  EXPECT_EQ(hit.collider->gameObject().name, c.hitName);
  EXPECT_FLOAT_EQ(hit.distance, c.distance);
  EXPECT_FLOAT_EQ(hit.point.y, c.origin.y - c.distance);
}

INSTANTIATE_TEST_SUITE_P(Cases, RaycastTest, testing::ValuesIn(kRays));

// What the world keeps between steps (bounds, lists, where things are filed) must follow every
// change: after each one the ground is found where it now is, and nowhere else.
struct GroundChange {
  const char* name;
  std::function<void(GameObject& ground, GameObject& holder)> change;
  Vec3 groundAt;  // where a ray should now find it; x = NaN for nowhere
};

void PrintTo(const GroundChange& c, std::ostream* os) { *os << c.name; }

class GroundChangeTest : public PhysicsTest, public testing::WithParamInterface<GroundChange> {};

TEST_P(GroundChangeTest, RaysAndTheBallFindTheGroundWhereItNowIs) {
  GameObject* holder = scene.CreateObject("Holder");
  GameObject* ground = Box("Ground", {0, 0, 0}, {2, 1, 2});
  ground->transform.SetParent(&holder->transform);
  // No frame has run yet: a new collider must be found by a ray without waiting for a step.
  ASSERT_TRUE(Physics::Raycast({0, 5, 0}, Vec3::Down()));
  Frame();  // a step has filed it
  GetParam().change(*ground, *holder);
  Frame();
  const Vec3 at = GetParam().groundAt;
  RaycastHit hit;
  bool foundOld = Physics::Raycast({0, 5, 0}, Vec3::Down(), &hit);
  // NaN compares unequal even to itself, so the marker for "nowhere" has to be tested with isnan.
  if (std::isnan(at.x)) {
    EXPECT_FALSE(foundOld) << "found where it was";
    return;
  }
  // Height is left out because the ray is vertical. Rows that only nudge or turn the ground keep
  // {0, 0, 0}, since the box still covers the origin and the old ray must still hit.
  bool moved = at.x != 0 || at.z != 0;
  EXPECT_EQ(foundOld, !moved) << "the ray where it was";
  ASSERT_TRUE(Physics::Raycast({at.x, 5, at.z}, Vec3::Down(), &hit)) << "the ray where it is";
  EXPECT_FLOAT_EQ(hit.point.y, at.y + 0.5f);
  // A ball dropped there comes to rest on its top.
  Ball({at.x, at.y + 1.5f, at.z});
  Frames(60);
  EXPECT_NEAR(ball->transform.position().y, at.y + 1.0f, 1e-4f);
}

const float kNowhere = std::numeric_limits<float>::quiet_NaN();

// Each row changes the ground by another route: its own transform, the parent's, a switch,
// destruction or a collider setting. CentreShifted moves the box while the object stays put. At
// 3e8 neighbouring floats are 32 apart, far more than the box's width of 2, and the ground must
// still be found there.
INSTANTIATE_TEST_SUITE_P(
    Changes, GroundChangeTest,
    testing::Values(
        GroundChange{"MovedByCode", [](GameObject& g, GameObject&) { g.transform.localPosition = {13, 0, -9}; },
                     {13, 0, -9}},
        GroundChange{"ParentMoved", [](GameObject&, GameObject& h) { h.transform.localPosition = {-7, 2, 30}; },
                     {-7, 2, 30}},
        GroundChange{"MovedWhileSwitchedOff",
                     [](GameObject& g, GameObject&) {
                       g.SetActive(false);
                       // Moved while it is inactive, so the new place has to be picked up when it
                       // is switched on again.
                       g.transform.localPosition = {40, 0, 0};
                       g.SetActive(true);
                     },
                     {40, 0, 0}},
        GroundChange{"ParentSwitchedOff", [](GameObject&, GameObject& h) { h.SetActive(false); },
                     {kNowhere, 0, 0}},
        GroundChange{"ColliderSwitchedOff",
                     [](GameObject& g, GameObject&) { g.GetComponent<BoxCollider>()->SetEnabled(false); },
                     {kNowhere, 0, 0}},
        GroundChange{"Destroyed", [](GameObject& g, GameObject&) { g.scene().Destroy(&g); }, {kNowhere, 0, 0}},
        GroundChange{"MadeATriggerVolume",
                     [](GameObject& g, GameObject&) { g.GetComponent<BoxCollider>()->isTrigger = true; },
                     {kNowhere, 0, 0}},
        GroundChange{"NudgedWithinItsCell",
                     [](GameObject& g, GameObject&) { g.transform.localPosition = {0.25f, 0, 0.25f}; },
                     {0, 0, 0}},
        GroundChange{"TurnedAboutTheVertical",
                     [](GameObject& g, GameObject&) { g.transform.localRotation = Quat::Euler(0, 30, 0); },
                     {0, 0, 0}},
        GroundChange{"CentreShifted",
                     [](GameObject& g, GameObject&) { g.GetComponent<BoxCollider>()->center = {20, 0, 0}; },
                     {20, 0, 0}},
        GroundChange{"FarOutOnThePlane",
                     [](GameObject& g, GameObject&) { g.transform.localPosition = {3e8f, 0, -3e8f}; },
                     {3e8f, 0, -3e8f}},
        GroundChange{"FellAndWasStopped",
                     [](GameObject& g, GameObject&) {
                       auto* body = g.AddComponent<Rigidbody>();
                       // Steps the physics directly, so the ground has really been falling before
                       // it is stopped and moved.
                       for (int i = 0; i < 20; ++i) g.scene().RunPhysics(1 / 60.0f);
                       body->isKinematic = true;
                       // Sets the world position, replacing whatever height the fall had reached.
                       g.transform.SetPosition({6, -2, 6});
                     },
                     {6, -2, 6}}),
    [](const testing::TestParamInfo<GroundChange>& p) { return std::string(p.param.name); });

// A body is looked at again only when something that decides whether it falls was written: each
// of these changes between steps is seen at the next one.
TEST_F(PhysicsTest, AKinematicBodyLosesASpeedItIsGivenAndIsReleasedFromRest) {
  Rigidbody* body = Ball({0, 10, 0});
  body->isKinematic = true;
  Frame();
  // The next step has to clear this speed and not just ignore it; kept, it would show as a start
  // at -50 when the body is released.
  body->velocity = {0, -50, 0};
  Frame();
  EXPECT_EQ(body->velocity.get().y, 0.0f);
  EXPECT_EQ(ball->transform.position().y, 10.0f);
  body->isKinematic = false;
  Frame();
  // Gravity times the step, about -0.1635, worked out with the same float arithmetic so that the
  // values can be compared exactly.
  EXPECT_EQ(body->velocity.get().y, (Vec3{0, -9.81f, 0} * dt).y) << "one step's fall from rest";
}

TEST_F(PhysicsTest, AFallingBodyMadeKinematicStopsWithNoSpeed) {
  Rigidbody* body = Ball({0, 10, 0});
  Frames(10);
  body->isKinematic = true;
  Frame();
  // Read after the step that follows the change, so the five frames below must not move the ball
  // at all.
  float stoppedAt = ball->transform.position().y;
  Frames(5);
  EXPECT_EQ(ball->transform.position().y, stoppedAt);
  EXPECT_EQ(body->velocity.get().y, 0.0f);
}

TEST_F(PhysicsTest, ABodySwitchedOffHangsAndFallsOnWithTheSpeedItHad) {
  for (bool wholeObject : {false, true}) {
    SCOPED_TRACE(wholeObject ? "object switched off" : "body switched off");
    Rigidbody* body = Ball({0, 10, 0});
    Frames(10);
    // Uses the ball and body of this round: the loop makes a new pair for each way of switching
    // off.
    auto switchTo = [&](bool on) { wholeObject ? ball->SetActive(on) : body->SetEnabled(on); };
    switchTo(false);
    float hungAt = ball->transform.position().y, speed = body->velocity.get().y;
    Frames(5);
    EXPECT_EQ(ball->transform.position().y, hungAt);
    switchTo(true);
    Frame();
    // Downward speed is negative, so less means faster. After ten steps it is about -1.64 and one
    // more gives about -1.80; a restart from rest would give only -0.16 and fail.
    EXPECT_LT(body->velocity.get().y, speed);
    EXPECT_LT(ball->transform.position().y, hungAt);
  }
}

// A volume that turns and drifts past a waiting ball is filed again only when it leaves its fat
// bounds; it is still met on exactly the frames its bounds of that frame touch the ball.
TEST_F(PhysicsTest, AVolumeThatTurnsAndDriftsIsMetOnTheFramesItTouches) {
  GameObject* gate = Box("Gate", {-4, 0, 0.2f}, {2, 1, 0.5f}, true);
  gate->AddComponent<TriggerLog>(trace);
  Ball({0, 0, 0}, false);
  // `seen` comes from the hooks and `expected` from the geometry, both labelled with the frame
  // number, so an event one frame early or late is a mismatch.
  Trace seen, expected;
  bool touching = false;
  for (int f = 0; f < 90; ++f) {
    gate->transform.RotateBy(Quat::Euler(0, 7, 0));
    gate->transform.localPosition = gate->transform.localPosition.get() + Vec3{0.1f, 0, 0};
    // Entries from this index on were added by the coming frame and get its number.
    size_t before = trace.size();
    Frame();
    for (size_t i = before; i < trace.size(); ++i) seen.push_back(std::to_string(f) + ": " + trace[i]);
    const Bounds& b = gate->GetComponent<BoxCollider>()->WorldBounds();
    // The ball hangs at the origin with radius 0.5, so it touches when the closest point of the
    // bounds is within 0.5, or 0.25 squared.
    bool now = Vec3::SqrMagnitude(b.Closest(Vec3::Zero())) <= 0.25f;
    if (now != touching) expected.push_back(std::to_string(f) + (now ? ": Gate enter Ball" : ": Gate exit Ball"));
    touching = now;
  }
  // Keeps the comparison from passing on two empty lists. There may be more than one enter and
  // exit, as the bounds change while the gate turns.
  ASSERT_GE(expected.size(), 2u);
  EXPECT_EQ(seen, expected);
}

// A volume that only turns where it stands keeps its exact bounds stale until something may meet
// it. A ball rolling through one is met on the same frames as through its twin in a lane beside
// it, which is also told every frame that it moved (and so is always worked out): spinning on its
// own, and on a carrier released on any frame as the ball comes, passes and leaves.
struct SpinCase {
  const char* name;
  bool carried;
};
void PrintTo(const SpinCase& c, std::ostream* os) { *os << c.name; }

class SpinTest : public PhysicsTest, public testing::WithParamInterface<SpinCase> {
 protected:
  struct Lane {
    GameObject* gate;
    Rigidbody* carrier;
    int releaseAt;
    bool twin;
    Trace met;
  };
  void AddLane(int releaseAt, bool twin) {
    float z = static_cast<float>(lanes.size()) * 10;
    std::string name = "Lane" + std::to_string(lanes.size());
    GameObject* gate = Box(name.c_str(), {-8, 0, z + 0.3f}, {2, 1, 0.5f}, true);
    Rigidbody* carrier = nullptr;
    if (GetParam().carried) {
      GameObject* holder = Box("Carrier", {-8, -3, z}, {1, 1, 1});
      carrier = holder->AddComponent<Rigidbody>();
      carrier->isKinematic = true;
      gate->transform.SetParent(&holder->transform);
    }
    gate->AddComponent<TriggerLog>(trace);
    Ball({0, 0, z}, false)->velocity = {-6, 0, 0};
    lanes.push_back({gate, carrier, releaseAt, twin, {}});
  }
  std::vector<Lane> lanes;
};

TEST_P(SpinTest, AVolumeSpinningInPlaceIsMetOnTheFramesItsTwinIs) {
  std::vector<int> releases = {-1};
  if (GetParam().carried)
    for (int f = 55; f <= 115; ++f) releases.push_back(f);
  for (int f : releases) {
    AddLane(f, false);
    AddLane(f, true);
  }
  for (int f = 0; f < 150; ++f) {
    for (Lane& lane : lanes) {
      lane.gate->transform.RotateBy(Quat::Euler(0, 7, 0));
      if (f == lane.releaseAt) {
        lane.carrier->isKinematic = false;
        lane.carrier->velocity = {0, -600, 0};  // gone in one step
      }
      if (lane.twin) lane.gate->transform.localPosition = lane.gate->transform.localPosition.get();
    }
    size_t before = trace.size();
    Frame();
    for (size_t i = before; i < trace.size(); ++i) {
      size_t k = std::stoul(trace[i].substr(4));  // "LaneK enter Ball"
      lanes[k].met.push_back(std::to_string(f) + trace[i].substr(trace[i].find(' ')));
    }
  }
  ASSERT_GE(lanes[1].met.size(), 2u);  // the pair never released: met and left
  for (size_t k = 0; k < lanes.size(); k += 2)
    EXPECT_EQ(lanes[k].met, lanes[k + 1].met) << "released at " << lanes[k].releaseAt;
}

INSTANTIATE_TEST_SUITE_P(Cases, SpinTest,
                         testing::Values(SpinCase{"OnItsOwn", false}, SpinCase{"OnACarrierReleasedOnAnyFrame", true}),
                         [](const testing::TestParamInfo<SpinCase>& c) { return std::string(c.param.name); });

// A spinning volume met by nothing keeps stale bounds; when the step that first pairs it with a
// ball is the one its carrier falls away in, it is met where that step began: whether it turned
// in that frame too (looked at as the step starts) or not (its bounds waiting from before).
struct DroppedGateCase {
  const char* name;
  bool turnsAsReleased;
};
void PrintTo(const DroppedGateCase& c, std::ostream* os) { *os << c.name; }

class DroppedGateTest : public PhysicsTest, public testing::WithParamInterface<DroppedGateCase> {};

TEST_P(DroppedGateTest, ASpinningVolumeFirstPairedAsItsCarrierFallsIsMetWhereTheStepBegan) {
  GameObject* holder = Box("Carrier", {0, -5, 0}, {1, 1, 1});
  auto* carrier = holder->AddComponent<Rigidbody>();
  carrier->isKinematic = true;
  GameObject* gate = Box("Gate", {0, 0, 0}, {1, 1, 1}, true);
  gate->transform.SetParent(&holder->transform);
  gate->AddComponent<TriggerLog>(trace);
  Ball({50, 0, 0}, false);
  for (int f = 0; f < 5; ++f) {
    gate->transform.RotateBy(Quat::Euler(0, 7, 0));
    Frame();
  }
  if (GetParam().turnsAsReleased) gate->transform.RotateBy(Quat::Euler(0, 7, 0));
  carrier->isKinematic = false;
  carrier->velocity = {0, -600, 0};
  ball->transform.localPosition = {0.8f, 0, 0};  // into the gate, as the gate drops away
  Frame();
  Frame();
  EXPECT_EQ(trace, (Trace{"Gate enter Ball", "Gate exit Ball"}));
}

INSTANTIATE_TEST_SUITE_P(Cases, DroppedGateTest,
                         testing::Values(DroppedGateCase{"TurningAsReleased", true},
                                         DroppedGateCase{"StillAsReleased", false}),
                         [](const testing::TestParamInfo<DroppedGateCase>& c) { return std::string(c.param.name); });

// A falling volume in no pair is not worked out while it stays where its fat bounds hold it. It is
// still met on exactly the frames its bounds of that frame touch a ball hanging in its way, or
// beside it: falling on its own, and when, high above the ball, game code moves or throws it,
// turns or stretches it so that it reaches the ball, or moves the ball into it. The step of the
// body looks after one volume on its object; a second one is looked after apart, alike.
struct FallingVolumeCase {
  const char* name;
  Vec3 ballAt, volumeSize;
  std::function<void(GameObject& volume, GameObject& ball)> midFall;
  int volumes = 1;
};
void PrintTo(const FallingVolumeCase& c, std::ostream* os) { *os << c.name; }

class FallingVolumeTest : public PhysicsTest, public testing::WithParamInterface<FallingVolumeCase> {};

TEST_P(FallingVolumeTest, IsMetOnTheFramesItTouches) {
  GameObject* volume = Box("Volume", {0, 20, 0}, GetParam().volumeSize, true);
  if (GetParam().volumes == 2) {
    auto* twin = volume->AddComponent<BoxCollider>();
    twin->size = GetParam().volumeSize;
    twin->isTrigger = true;
  }
  volume->AddComponent<TriggerLog>(trace);
  volume->AddComponent<Rigidbody>();
  Ball(GetParam().ballAt, false);
  Trace seen, expected;
  bool touching = false;
  for (int f = 0; f < 180; ++f) {
    if (f == 40) GetParam().midFall(*volume, *ball);
    size_t before = trace.size();
    Frame();
    for (size_t i = before; i < trace.size(); ++i) seen.push_back(std::to_string(f) + ": " + trace[i]);
    const Bounds& b = volume->GetComponent<BoxCollider>()->WorldBounds();
    Vec3 c = ball->transform.position();
    bool now = Vec3::SqrMagnitude(b.Closest(c) - c) <= 0.25f;
    if (now != touching)
      for (int v = 0; v < GetParam().volumes; ++v)
        expected.push_back(std::to_string(f) + (now ? ": Volume enter Ball" : ": Volume exit Ball"));
    touching = now;
  }
  ASSERT_GE(expected.size(), 2u);
  EXPECT_EQ(seen, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FallingVolumeTest,
    testing::Values(
        FallingVolumeCase{"FallsOntoTheBall", {0, 0, 0}, {2, 1, 2}, [](GameObject&, GameObject&) {}},
        FallingVolumeCase{"MovedOntoTheBall", {0, 15, 0}, {2, 1, 2},
                          [](GameObject& v, GameObject&) { v.transform.localPosition = {0, 15.6f, 0}; }},
        FallingVolumeCase{"ThrownAtTheBall", {6, 16, 0}, {2, 1, 2},
                          [](GameObject& v, GameObject&) { v.GetComponent<Rigidbody>()->velocity = {9, -1, 0}; }},
        FallingVolumeCase{"TurnedToReachTheBall", {1.7f, 0, 0}, {0.2f, 1, 4},
                          [](GameObject& v, GameObject&) { v.transform.RotateBy(Quat::Euler(0, 90, 0)); }},
        FallingVolumeCase{"StretchedToReachTheBall", {1.7f, 0, 0}, {0.2f, 1, 0.2f},
                          [](GameObject& v, GameObject&) { v.transform.localScale = {20, 1, 1}; }},
        FallingVolumeCase{"ResizedToReachTheBall", {1.7f, 0, 0}, {0.2f, 1, 0.2f},
                          [](GameObject& v, GameObject&) { v.GetComponent<BoxCollider>()->size = {4, 1, 0.2f}; }},
        FallingVolumeCase{"BallMovedIntoIt", {0, -40, 0}, {2, 1, 2},
                          [](GameObject& v, GameObject& b) { b.transform.localPosition = v.transform.position() - Vec3{0, 1, 0}; }},
        FallingVolumeCase{"TwoVolumesThrownAtTheBall", {6, 16, 0}, {2, 1, 2},
                          [](GameObject& v, GameObject&) { v.GetComponent<Rigidbody>()->velocity = {9, -1, 0}; }, 2},
        FallingVolumeCase{"TwoVolumesAndTheBallMovedIntoThem", {0, -40, 0}, {2, 1, 2},
                          [](GameObject& v, GameObject& b) { b.transform.localPosition = v.transform.position() - Vec3{0, 1, 0}; }, 2}),
    [](const testing::TestParamInfo<FallingVolumeCase>& c) { return std::string(c.param.name); });

// A ball keeps its radius and its centre's offset from its object while it only moves. Grown, or
// turned about an off-centre collider, it is met as it now is: on the second change too, which
// comes while its object still keeps nothing from the first.
struct ReshapedBallCase {
  const char* name;
  Vec3 center;
  std::function<void(Transform& ball, int change)> reshape;
};
void PrintTo(const ReshapedBallCase& c, std::ostream* os) { *os << c.name; }

class ReshapedBallTest : public PhysicsTest, public testing::WithParamInterface<ReshapedBallCase> {};

TEST_P(ReshapedBallTest, IsMetAsItNowIs) {
  Box("Gate", {3, 0, 0}, {1, 1, 1}, true)->AddComponent<TriggerLog>(trace);
  Ball({0, 0, 0}, false);
  ball->GetComponent<SphereCollider>()->center = GetParam().center;
  Trace seen;
  for (int f = 0; f < 20; ++f) {
    if (f == 5 || f == 10) GetParam().reshape(ball->transform, f == 5 ? 0 : 1);
    size_t before = trace.size();
    Frame();
    for (size_t i = before; i < trace.size(); ++i) seen.push_back(std::to_string(f) + ": " + trace[i]);
  }
  EXPECT_EQ(seen, (Trace{"10: Gate enter Ball"}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReshapedBallTest,
    testing::Values(ReshapedBallCase{"Grown", {0, 0, 0},
                                     [](Transform& placement, int change) { placement.localScale = Vec3::One() * (change ? 5.0f : 1.5f); }},
                    ReshapedBallCase{"TurnedAboutAnOffCentreCollider", {0, 0, 2.2f},
                                     [](Transform& placement, int change) { placement.RotateBy(Quat::Euler(0, change ? 180 : -90, 0)); }}),
    [](const testing::TestParamInfo<ReshapedBallCase>& c) { return std::string(c.param.name); });

TEST_F(PhysicsTest, AFallingBodyTurnsByItsSpinUntilItIsStopped) {
  GameObject* tile = Box("Tile", {0, 0, 0}, {1, 1, 1});
  auto* body = tile->AddComponent<Rigidbody>();
  body->useGravity = false;
  body->angularVelocity = {0, 90, 0};
  Frames(60);  // a second: a quarter turn, forward to the right
  Vec3 facing = tile->transform.forward();
  EXPECT_NEAR(facing.x, 1.0f, 1e-3f);
  EXPECT_NEAR(facing.z, 0.0f, 1e-2f);
  body->angularVelocity = Vec3::Zero();
  Frames(10);
  EXPECT_EQ(tile->transform.forward(), facing);
}

TEST_F(PhysicsTest, OfTwoEqualHitsTheLaterCreatedIsFound) {
  Box("First", {0, 0, 0}, {2, 1, 2});
  Box("Second", {0.5f, 0, 0.5f}, {2, 1, 2});
  Box("Third", {-0.5f, 0, 0}, {2, 1, 2});
  RaycastHit hit;
  // All three boxes cover this point with their tops at 0.5, so each would be hit at distance 4.5
  // and only the creation order decides.
  ASSERT_TRUE(Physics::Raycast({0.2f, 5, 0.2f}, Vec3::Down(), &hit));
  EXPECT_EQ(hit.collider->gameObject().name, "Third");
}

TEST_F(PhysicsTest, AVolumeCarriedByAFallingParentIsMetWhereTheStepBegan) {
  // The gate falls away under the ball at once; the step that moves it still sees it where it was.
  GameObject* carrier = Box("Carrier", {0, -5, 0}, {1, 1, 1});
  GameObject* gate = Box("Gate", {0, 0, 0}, {1, 1, 1}, true);
  gate->transform.SetParent(&carrier->transform);
  gate->transform.SetPosition({0, 0, 0});
  gate->AddComponent<TriggerLog>(trace);
  // At 1/60 s this is 10 m a step, enough to take the 1 m gate clear of the ball in a single one.
  // The first frame still reports the enter, and the second the exit.
  carrier->AddComponent<Rigidbody>()->velocity = {0, -600, 0};
  Ball({0, 0, 0}, false);
  Frame();
  Frame();
  EXPECT_EQ(trace, (Trace{"Gate enter Ball", "Gate exit Ball"}));
}

TEST_F(PhysicsTest, AFallingBoxMeetsAVolumeMovedBelowItAfterItHasPassedTheOthers) {
  Box("Gate", {0, 0, 0}, {1, 1, 1}, true)->AddComponent<TriggerLog>(trace);
  GameObject* deep = Box("Deep", {0, 10, 0}, {4, 1, 4}, true);
  deep->AddComponent<TriggerLog>(trace);
  GameObject* tile = Box("Tile", {0, 2, 0}, {1, 1, 1});
  tile->AddComponent<Rigidbody>();
  // The tile drops about 5 m from y = 2 and ends near -3, past the gate and still far above where
  // Deep is about to go.
  Frames(60);  // a second's fall: well under the gate
  ASSERT_LT(tile->transform.position().y, -1.0f);
  // Deep began above the tile and was never met. Moved into its path in mid-fall, it must still be
  // noticed.
  deep->transform.localPosition = {0, -20, 0};
  Frames(80);
  // The tile leaves Deep once its centre is below -21: Deep's bottom at -20.5 less half the tile's
  // height. Only then can the exit be in the trace.
  ASSERT_LT(tile->transform.position().y, -21.0f);
  EXPECT_EQ(trace, (Trace{"Gate enter Tile", "Gate exit Tile", "Deep enter Tile", "Deep exit Tile"}));
}

// A solid may say it enters no trigger volume: a falling box that does is met by each volume it
// passes; one that does not is met by none, while rays find it all the way down. Said again
// mid-fall, the volumes below meet it.
struct EnteringCase {
  const char* name;
  bool enters, entersLater;
  Trace met;
};
void PrintTo(const EnteringCase& c, std::ostream* os) { *os << c.name; }

class EnteringTest : public PhysicsTest, public testing::WithParamInterface<EnteringCase> {};

TEST_P(EnteringTest, AFallingBoxIsMetByTheVolumesItPassesOnlyWhileItEntersThem) {
  Box("Gate", {0, 0, 0}, {1, 1, 1}, true)->AddComponent<TriggerLog>(trace);
  Box("Deep", {0, -20, 0}, {4, 1, 4}, true)->AddComponent<TriggerLog>(trace);
  GameObject* tile = Box("Tile", {0, 2, 0}, {1, 1, 1});
  auto* solid = tile->GetComponent<BoxCollider>();
  solid->entersTriggers = GetParam().enters;
  tile->AddComponent<Rigidbody>();
  for (int i = 0; i < 60; ++i) {
    Frame();
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 50, 0}, Vec3::Down(), &hit)) << "frame " << i;
    EXPECT_EQ(hit.collider, solid) << "frame " << i;
    EXPECT_NEAR(hit.point.y, tile->transform.position().y + 0.5f, 1e-4f) << "frame " << i;
  }
  ASSERT_LT(tile->transform.position().y, -1.0f);  // well under the gate
  solid->entersTriggers = GetParam().entersLater;
  Frames(80);
  ASSERT_LT(tile->transform.position().y, -21.0f);
  EXPECT_EQ(trace, GetParam().met);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EnteringTest,
    testing::Values(EnteringCase{"Enters", true, true, {"Gate enter Tile", "Gate exit Tile", "Deep enter Tile", "Deep exit Tile"}},
                    EnteringCase{"EntersNone", false, false, {}},
                    EnteringCase{"EntersOnceBelowTheGate", false, true, {"Deep enter Tile", "Deep exit Tile"}}),
    [](const testing::TestParamInfo<EnteringCase>& c) { return std::string(c.param.name); });

// Rays of every direction walk the grid: each finds what a walk over every box would, the
// nearest hit and, of equal ones, the last created.
struct FieldRay {
  const char* name;
  Vec3 origin, direction;
  float maxDistance;
};

void PrintTo(const FieldRay& c, std::ostream* os) { *os << c.name; }

// The boxes stand, or fall (rays ask falling boxes themselves, vertical ones over their footprint).
class FieldRayTest : public PhysicsTest, public testing::WithParamInterface<std::tuple<FieldRay, bool>> {
 protected:
  // Boxes of several sizes over many cells, some overlapping, some far out, one straddling many.
  void SetUp() override {
    for (int i = 0; i < 40; ++i) {
      float x = static_cast<float>((i * 7) % 13) * 3.1f - 20, z = static_cast<float>((i * 5) % 11) * 2.9f - 15;
      float y = static_cast<float>(i % 3) - 1;
      float side = 0.5f + static_cast<float>(i % 4) * 0.6f;
      boxes.push_back(Box("Box", {x, y, z}, {side, 1, side})->GetComponent<BoxCollider>());
    }
    boxes.push_back(Box("Wide", {0, -6, 0}, {70, 1, 3})->GetComponent<BoxCollider>());
    boxes.push_back(Box("Far", {400, 0, -300}, {2, 2, 2})->GetComponent<BoxCollider>());
    if (std::get<1>(GetParam()))
      for (BoxCollider* box : boxes) box->gameObject().AddComponent<Rigidbody>();
    Frames(3);
  }
  std::vector<BoxCollider*> boxes;
};

TEST_P(FieldRayTest, FindsWhatAWalkOverEveryBoxFinds) {
  const FieldRay& c = std::get<0>(GetParam());
  Vec3 dir = Vec3::Normalize(c.direction);
  BoxCollider* expected = nullptr;
  float best = c.maxDistance;
  for (BoxCollider* box : boxes) {
    float t = box->Raycast(c.origin, dir);
    if (t >= 0 && t <= best) {
      best = t;
      expected = box;
    }
  }
  RaycastHit hit;
  bool found = Physics::Raycast(c.origin, c.direction, &hit, c.maxDistance);
  ASSERT_EQ(found, expected != nullptr);
  if (!found) return;
  EXPECT_EQ(hit.collider, expected);
  EXPECT_EQ(hit.distance, best);
}

INSTANTIATE_TEST_SUITE_P(
    Directions, FieldRayTest,
    testing::Combine(
        testing::Values(FieldRay{"AlongX", {-40, 0.2f, 1}, {1, 0, 0}, kFar},
                        FieldRay{"AgainstX", {40, -0.6f, -3}, {-1, 0, 0}, kFar},
                        FieldRay{"AlongZ", {2.5f, 0.1f, -40}, {0, 0, 1}, kFar},
                        FieldRay{"Diagonal", {-30, 0.3f, -30}, {1, 0, 1}, kFar},
                        FieldRay{"DiagonalDownward", {-30, 8, 25}, {1, -0.3f, -1}, kFar},
                        FieldRay{"ShallowDown", {-35, 3, 0.5f}, {1, -0.08f, 0.01f}, kFar},
                        FieldRay{"StraightDown", {-1.1f, 20, 6.1f}, {0, -1, 0}, kFar},
                        FieldRay{"StraightDownOnANearEdge", {-20.25f, 20, -15}, {0, -1, 0}, kFar},
                        FieldRay{"StraightDownOnAFarEdge", {-19.75f, 20, -15}, {0, -1, 0}, kFar},
                        FieldRay{"NearlyStraightDown", {-7.2f, 20, -6.3f}, {1e-6f, -1, 0}, kFar},
                        FieldRay{"Up", {0.5f, -20, 0.5f}, {0, 1, 0}, kFar},
                        FieldRay{"ShortOfEverything", {-40, 0.2f, 1}, {1, 0, 0}, 5},
                        FieldRay{"ToTheFarBox", {0, 0.5f, 0}, {400, 0, -300}, kFar},
                        FieldRay{"AwayFromEverything", {60, 0, 60}, {1, 0, 1}, kFar},
                        FieldRay{"FromOutsideInwards", {90, 0.4f, 90}, {-1, 0, -1}, kFar}),
        testing::Bool()),
    [](const testing::TestParamInfo<std::tuple<FieldRay, bool>>& p) {
      return std::string(std::get<0>(p.param).name) + (std::get<1>(p.param) ? "_Falling" : "_Standing");
    });

// A collider whose bounds are not finite meets nothing and no ray finds it; once it is moved back
// to a finite place it is found and met again.
TEST_F(PhysicsTest, GroundOfNonFiniteBoundsIsFoundOnceItIsFiniteAgain) {
  GameObject* ground = Box("Ground", {std::numeric_limits<float>::quiet_NaN(), 0, 0}, {4, 1, 4});
  Frame();
  EXPECT_FALSE(Physics::Raycast({0, 5, 0}, Vec3::Down()));
  EXPECT_FALSE(Physics::Raycast({-20, 0, 0}, Vec3::Right()));
  ground->transform.localPosition = {0, 0, 0};
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 5, 0}, Vec3::Down(), &hit));
  EXPECT_EQ(hit.distance, 4.5f);
  Ball({0, 2, 0});
  Frames(60);
  EXPECT_NEAR(ball->transform.position().y, 1.0f, 1e-5f);
}

TEST_F(PhysicsTest, AVolumeMovedToInfinityIsLeftAndMetAgainWhenItComesBack) {
  GameObject* gate = Box("Gate", {0, 0, 0}, {1, 1, 1}, true);
  gate->AddComponent<TriggerLog>(trace);
  Ball({0, 0, 0}, false);
  Frame();
  gate->transform.localPosition = {std::numeric_limits<float>::infinity(), 0, 0};
  Frames(2);
  gate->transform.localPosition = {0, 0, 0};
  Frame();
  EXPECT_EQ(trace, (Trace{"Gate enter Ball", "Gate exit Ball", "Gate enter Ball"}));
}

}  // namespace
}  // namespace sb
