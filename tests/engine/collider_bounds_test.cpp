// A box keeps what its bounds take from rotation, scale, centre and size while its object only
// moves. After any run of changes, read or not in between, its bounds must be, to the bit, those
// of a box that was never read.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <ostream>
#include <vector>

#include "engine/collider.h"
#include "engine/game_object.h"
#include "engine/math.h"
#include "engine/scene.h"
#include "engine/transform.h"
#include "tests/engine/scene_fixture.h"

namespace sb {
namespace {

struct Boxed {
  // Object starts under parent, and Reparent takes it to other. Nothing here frees these pointers;
  // they point into the scene passed to Build.
  GameObject *parent, *object, *other;
  BoxCollider* box;
};

// Switched off, the box is never filed by the physics world, so its bounds are first worked out
// when the test reads them.
Boxed Build(Scene& scene, bool on) {
  Boxed b;
  b.parent = scene.CreateObject("Parent");
  b.object = scene.CreateObject("Object", &b.parent->transform);
  b.other = scene.CreateObject("Other");
  // Only the two roots are switched. Object goes by the parent it hangs under, so other needs the
  // same state, or Reparent would switch a fresh box on. This comes before the box is added.
  b.parent->SetActive(on);
  b.other->SetActive(on);
  // Fractions such as 3.3f have no exact float, so a sum done in another order can show in the
  // last bits.
  b.parent->transform.localPosition = {3.3f, 1.1f, -7.7f};
  b.parent->transform.localRotation = Quat::Euler(0, 21, 0);
  b.object->transform.localPosition = {0.7f, -0.2f, 1.9f};
  b.object->transform.localRotation = Quat::Euler(-90, 0, 13);
  b.object->transform.localScale = Vec3::One() * 1.6f;
  b.other->transform.localRotation = Quat::Euler(0, -40, 0);
  b.box = b.object->AddComponent<BoxCollider>();
  b.box->center = {0.1f, 0.3f, -0.2f};
  b.box->size = {1.25f, 0.5f, 2};
  return b;
}

using Change = std::function<void(Boxed&)>;

struct BoundsCase {
  const char* name;
  std::vector<Change> changes;  // the bounds of one box are read after each
};

void PrintTo(const BoundsCase& c, std::ostream* os) { *os << c.name; }

// Stricter than comparing with ==: 0.0f and -0.0f count as different, and one differing last bit
// is enough to fail.
bool SameBits(const Bounds& a, const Bounds& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

class KeptBoundsTest : public test::SceneFixture, public testing::WithParamInterface<BoundsCase> {};

TEST_P(KeptBoundsTest, BoundsAfterEachChangeMatchABoxNeverRead) {
  Boxed read = Build(scene, true);
  // Read once before the first change, so there are already kept values that a change could leave
  // stale.
  read.box->WorldBounds();
  for (const Change& change : GetParam().changes) {
    change(read);
    // A new box gets the same changes from the start, up to and including the current one, and is
    // read only then. For changes A, B, C the fresh boxes get A, then A B, then A B C.
    Boxed fresh = Build(scene, false);
    for (const Change& c : GetParam().changes) {
      c(fresh);
      // std::function objects cannot be compared with each other, so the position is found by
      // address. That needs both loops to take references into the same vector; a copy in either
      // would never match.
      if (&c == &change) break;
    }
    EXPECT_TRUE(SameBits(read.box->WorldBounds(), fresh.box->WorldBounds()));
    // Nothing changed since the last read, so this one checks that a repeated read gives the same
    // bits.
    EXPECT_TRUE(SameBits(read.box->WorldBounds(), fresh.box->WorldBounds())) << "read again";
  }
}

Change Move(Vec3 to) {
  return [to](Boxed& b) { b.object->transform.localPosition = to; };
}
Change MoveParent(Vec3 to) {
  return [to](Boxed& b) { b.parent->transform.localPosition = to; };
}
Change Spin(float degrees) {
  return [degrees](Boxed& b) { b.object->transform.Rotate({0, 0, degrees}); };
}
Change TurnParent(float degrees) {
  return [degrees](Boxed& b) { b.parent->transform.Rotate({0, degrees, 0}); };
}
Change ScaleParent(Vec3 by) {
  return [by](Boxed& b) { b.parent->transform.localScale = by; };
}
Change Resize(Vec3 size) {
  return [size](Boxed& b) { b.box->size = size; };
}
Change Recentre(Vec3 centre) {
  return [centre](Boxed& b) { b.box->center = centre; };
}
Change Reparent(bool worldPositionStays) {
  // With true the object keeps its place in the world, so its local values have to change; with
  // false the local values stay and the box lands elsewhere.
  return [worldPositionStays](Boxed& b) { b.object->transform.SetParent(&b.other->transform, worldPositionStays); };
}
Change ReadParent() {
  // The result is dropped on purpose: the read lets the parent be up to date while the box still
  // holds older values.
  return [](Boxed& b) { b.parent->transform.WorldPlacement(); };
}
// The test reads the bounds after each Change, so joining two into one keeps the box unread
// between them. Nesting chains more than two.
Change Together(Change first, Change second) {
  return [first, second](Boxed& b) {
    first(b);
    second(b);
  };
}

// The lists mix moves, which may reuse kept values, with turns, scales, resizes and new parents,
// which may not. In ParentReadBetweenMovesTheBoxIsNot the parent is read at y = -1, -2 and -3, but
// the box only at -2 and, after its own move, at -3.
INSTANTIATE_TEST_SUITE_P(
    Changes, KeptBoundsTest,
    testing::Values(
        BoundsCase{"MovedAgainAndAgain", {Move({1, 2, 3}), Move({1.5f, 2, 3}), Move({-4, 0.25f, 9})}},
        BoundsCase{"ParentMovedAgainAndAgain", {MoveParent({0, -1, 0}), MoveParent({0, -1.5f, 0.1f})}},
        BoundsCase{"SpunThenMoved", {Spin(30), Move({2, 0, 0}), Spin(-75), MoveParent({1, 1, 1})}},
        BoundsCase{"SpunAndMovedInOneGo", {Together(Spin(30), Move({2, 0, 0})), Together(Move({0, 1, 0}), Spin(5))}},
        BoundsCase{"ParentTurnedWhileItMoves", {Move({0, 0, 4}), TurnParent(90), Move({0, 0, 5})}},
        BoundsCase{"ParentScaledBetweenMoves", {MoveParent({2, 2, 2}), ScaleParent({2, 1, 0.5f}), MoveParent({3, 2, 2})}},
        BoundsCase{"ResizedAndRecentredBetweenMoves",
                   {Move({1, 0, 1}), Resize({3, 3, 0.25f}), Move({2, 0, 1}), Recentre({0, 0, 0}), Move({3, 0, 1})}},
        BoundsCase{"ParentMovedThenTurnedUnread", {Together(MoveParent({5, 0, 0}), TurnParent(45)), MoveParent({6, 0, 0})}},
        BoundsCase{"ParentReadBetweenMovesTheBoxIsNot",
                   {Together(MoveParent({0, -1, 0}), Together(ReadParent(), MoveParent({0, -2, 0}))),
                    Together(ReadParent(), Together(MoveParent({0, -3, 0}), Together(ReadParent(), Move({1, 0, 0}))))}},
        BoundsCase{"TakenToAnotherParentKeepingItsPlace", {Move({1, 1, 1}), Reparent(true), Move({0, 0, 0})}},
        BoundsCase{"TakenToAnotherParentKeepingItsLocalPlace", {Reparent(false), Move({2, 2, 2})}}),
    [](const testing::TestParamInfo<BoundsCase>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace sb
