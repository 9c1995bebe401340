// World placements are kept between reads: after any change to an object or one of its parents,
// what a read gives must be, to the bit, what a hierarchy never read before gives.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <ostream>

#include "engine/game_object.h"
#include "tests/engine/scene_fixture.h"
#include "engine/math.h"
#include "engine/scene.h"
#include "engine/transform.h"

namespace sb {
namespace {

// Grandparent, parent and child, each moved, turned and scaled a little.
struct Chain {
  // The parent chain runs top, middle, leaf; other stands alone at the root, so that a case can
  // hang part of the chain under it. The pointers only refer to objects made by the scene.
  GameObject *top, *middle, *leaf, *other;
};

// Called twice in one scene, it gives two hierarchies with identical inputs under the same names,
// so the objects are told apart by pointer alone. The uneven fractions and angles make the float
// results round, so a value worked out along a different path can differ in its last bits.
Chain Build(Scene& scene) {
  Chain c;
  c.top = scene.CreateObject("Top");
  c.middle = scene.CreateObject("Middle", &c.top->transform);
  c.leaf = scene.CreateObject("Leaf", &c.middle->transform);
  c.other = scene.CreateObject("Other");
  c.top->transform.localPosition = {1.25f, -3.5f, 7.1f};
  c.top->transform.localRotation = Quat::Euler(10, 33, -5);
  c.top->transform.localScale = {1.5f, 0.75f, 2};
  c.middle->transform.localPosition = {0.3f, 2.2f, -1.7f};
  c.middle->transform.localRotation = Quat::Euler(-20, 5, 12);
  c.leaf->transform.localPosition = {-0.9f, 0.4f, 3.3f};
  c.leaf->transform.localScale = {0.5f, 1.25f, 0.8f};
  c.other->transform.localPosition = {-4, 1, 2};
  c.other->transform.localRotation = Quat::Euler(0, 90, 0);
  return c;
}

// Stricter than ==, since it compares the stored bytes: 0.0f and -0.0f count as different, and a
// NaN matches itself. It suits only plain types without padding, whose bytes are all value.
template <class T>
bool SameBits(const T& a, const T& b) {
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// The change runs once on each of two chains, so it must touch nothing but the Chain it is given.
struct ChangeCase {
  const char* name;
  std::function<void(Chain&)> change;
};

// gtest finds this by argument lookup and shows the case's name in a failure instead of the raw
// bytes of the struct.
void PrintTo(const ChangeCase& c, std::ostream* os) { *os << c.name; }

class KeptPlacementTest : public test::SceneFixture, public testing::WithParamInterface<ChangeCase> {};
class TransformTest : public test::SceneFixture {};

TEST_P(KeptPlacementTest, ReadsAfterAChangeMatchAFreshHierarchy) {
  // Only the first chain is read before the change. Reading the second one early would let it keep
  // values too, and a stale result could then match on both sides.
  Chain read = Build(scene), fresh = Build(scene);
  // Every kind of world value is read (and so kept) before the change.
  for (GameObject* o : {read.top, read.middle, read.leaf}) {
    // The results are dropped on purpose: the reads are made for what they leave stored in each
    // object.
    o->transform.position();
    o->transform.WorldPlacement();
    o->transform.LocalToWorld();
  }
  GetParam().change(read);
  GetParam().change(fresh);
  for (int pass = 0; pass < 2; ++pass) {  // the second pass reads what the first one kept
    // The leaf is compared because its world values depend on all three levels, so a change
    // anywhere above it must reach it.
    Transform& a = read.leaf->transform;
    Transform& b = fresh.leaf->transform;
    EXPECT_TRUE(SameBits(a.position(), b.position())) << "position, pass " << pass;
    EXPECT_TRUE(SameBits(a.rotation(), b.rotation())) << "rotation, pass " << pass;
    EXPECT_TRUE(SameBits(a.lossyScale(), b.lossyScale())) << "scale, pass " << pass;
    EXPECT_TRUE(SameBits(a.WorldPlacement().position, b.WorldPlacement().position)) << "placement, pass " << pass;
    EXPECT_TRUE(SameBits(a.LocalToWorld(), b.LocalToWorld())) << "matrix, pass " << pass;
  }
}

// The names become part of the test names, so gtest needs them unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Changes, KeptPlacementTest,
    testing::Values(
        ChangeCase{"LeafMoved", [](Chain& c) { c.leaf->transform.localPosition = {2, 2, 2}; }},
        ChangeCase{"GrandparentMoved", [](Chain& c) { c.top->transform.localPosition = {9, 8, 7}; }},
        ChangeCase{"GrandparentTurned", [](Chain& c) { c.top->transform.Rotate({0, 45, 0}); }},
        ChangeCase{"ParentScaled", [](Chain& c) { c.middle->transform.localScale = {3, 3, 0.5f}; }},
        ChangeCase{"GrandparentTranslated", [](Chain& c) { c.top->transform.Translate({0.5f, 0, -2}); }},
        ChangeCase{"ParentPlacedInTheWorld", [](Chain& c) { c.middle->transform.SetPosition({5, -1, 4}); }},
        ChangeCase{"ParentChangedKeepingTheWorldPlacement",
                   [](Chain& c) { c.middle->transform.SetParent(&c.other->transform); }},
        ChangeCase{"ParentChangedKeepingTheLocalPlacement",
                   [](Chain& c) { c.middle->transform.SetParent(&c.other->transform, false); }},
        ChangeCase{"LeafTakenToTheTop", [](Chain& c) { c.leaf->transform.SetParent(nullptr); }},
        ChangeCase{"GrandparentMovedTwice",
                   [](Chain& c) {
                     // Two writes with no read between them: the leaf must follow {-1, 0, 3}, with
                     // no trace of the first.
                     c.top->transform.localPosition = {1, 1, 1};
                     c.top->transform.localPosition = {-1, 0, 3};
                   }},
        ChangeCase{"GrandparentTurnedThenMoved",
                   [](Chain& c) {
                     // Two different properties of one object change before the next read, and
                     // both must count.
                     c.top->transform.Rotate({0, 45, 0});
                     c.top->transform.localPosition = {2, 0, 2};
                   }},
        ChangeCase{"LeafMovedThenParentScaled",
                   [](Chain& c) {
                     // The child changes before its parent, so the leaf's new world position needs
                     // its own {0, 1, 0} and the parent's new scale together.
                     c.leaf->transform.localPosition = {0, 1, 0};
                     c.middle->transform.localScale = {2, 0.5f, 1};
                   }},
        ChangeCase{"NewParentMovedAfterwards",
                   [](Chain& c) {
                     // After the switch the leaf hangs under other by way of middle, so a later
                     // move of other must reach it as a move of top did before.
                     c.middle->transform.SetParent(&c.other->transform, false);
                     c.other->transform.localPosition = {0, 6, 0};
                   }}),
    [](const testing::TestParamInfo<ChangeCase>& p) { return std::string(p.param.name); });

TEST_F(TransformTest, AChildReadBetweenTwoMovesOfItsParentFollowsTheSecond) {
  GameObject* parent = scene.CreateObject("Parent");
  GameObject* child = scene.CreateObject("Child", &parent->transform);
  child->transform.localPosition = {1, 0, 0};
  parent->transform.localPosition = {10, 0, 0};
  // With no turn or scale the placement is a plain sum, 10 + 1 = 11, so exact equality holds.
  EXPECT_EQ(child->transform.position(), (Vec3{11, 0, 0}));
  parent->transform.localPosition = {20, 0, 0};
  parent->transform.position();  // the parent is read again, the child not yet
  parent->transform.localPosition = {30, 0, 0};
  // The child was last read with its parent at 10, and the parent alone was read at 20. The answer
  // must be 30 + 1 = 31; a kept value that missed a move would give 11 or 21.
  EXPECT_EQ(child->transform.position(), (Vec3{31, 0, 0}));
}

}  // namespace
}  // namespace sb
