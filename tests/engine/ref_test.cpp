// Weak references across destroys and scene reloads, and the cached-instance lookup.
#include <gtest/gtest.h>

#include "engine/game_object.h"
#include "engine/instance.h"
#include "tests/engine/log_capture.h"
#include "tests/engine/scene_fixture.h"
#include "engine/component.h"
#include "engine/log.h"
#include "engine/ref.h"
#include "engine/scene.h"
#include "engine/transform.h"

namespace sb {
namespace {

// Remembers which load created it.
class Marker : public Component {
 public:
  int generation = 0;
  int awakes = 0;

 protected:
  // The load count is read at creation, so an object made by the fixture's first load carries 1
  // and one made by the next load carries 2.
  void Awake() override {
    generation = scene().loadCount();
    ++awakes;
  }
};

class RefTest : public test::SceneFixture {
 protected:
  // Loads at once, so every test body starts with a "Level" object in place and a load count of 1.
  RefTest() {
    scene.RegisterScene("level", [](Scene& s) { s.CreateObject("Level")->AddComponent<Marker>(); });
    scene.LoadSceneNow("level");
  }
};

TEST_F(RefTest, ReadsNullOnceItsObjectIsSwept) {
  GameObject* object = scene.CreateObject("Thing");
  Marker* marker = object->AddComponent<Marker>();
  Ref<GameObject> refObject = object;
  Ref<Marker> refMarker = marker;
  Ref<Component> refBase = refMarker;
  // Destroy only marks the object: the references still resolve until the frame sweeps it, and
  // then all of them read null, including the one converted to the base type.
  scene.Destroy(object);
  EXPECT_EQ(refObject.get(), object);
  EXPECT_EQ(refBase.get(), marker);
  Frame();
  EXPECT_EQ(refObject.get(), nullptr);
  EXPECT_EQ(refMarker.get(), nullptr);
  EXPECT_EQ(refBase.get(), nullptr);
  EXPECT_FALSE(Ref<Marker>());
}

TEST_F(RefTest, ReloadClearsRefsAndFindInstanceFindsTheNewObject) {
  Ref<Marker> cache;
  // The lookup also fills the cache passed to it, which is why the cache can be checked for null
  // after the reload.
  Marker* first = FindInstance(cache);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->generation, 1);
  Ref<GameObject> oldLevel = &first->gameObject();
  scene.LoadScene("level");
  bool aliveAtDraw = false;
  // The draw callback runs inside the frame, which makes it a probe for whether the old level
  // outlives the load request.
  draw = [&] { aliveAtDraw = bool(oldLevel); };
  Frame();
  EXPECT_TRUE(aliveAtDraw);  // the load waits for the end of the frame
  EXPECT_FALSE(oldLevel);
  EXPECT_FALSE(cache);
  Marker* second = FindInstance(cache);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->generation, 2);
  EXPECT_EQ(FindInstance(cache), second);
}

TEST_F(RefTest, DontDestroyOnLoadKeepsTheWholeTree) {
  GameObject* keeper = scene.CreateObject("Keeper");
  Marker* keeperMarker = keeper->AddComponent<Marker>();
  GameObject* child = scene.CreateObject("KeeperChild", &keeper->transform);
  scene.DontDestroyOnLoad(child);  // marks the root of its tree
  Ref<GameObject> refKeeper = keeper, refChild = child;
  Ref<GameObject> oldLevel = scene.FindObjectByName("Level");
  scene.LoadScene("level");
  Frame();
  EXPECT_FALSE(oldLevel);
  ASSERT_TRUE(refKeeper);
  ASSERT_TRUE(refChild);
  EXPECT_EQ(child->transform.parent(), &keeper->transform);
  // The kept component is carried over and not rebuilt, so Awake must not run a second time.
  EXPECT_EQ(keeperMarker->awakes, 1);
  // Keeper, its child and the new Level; the old Level is gone.
  EXPECT_EQ(scene.objects().size(), 3u);
  EXPECT_NE(scene.FindObjectByName("Level"), nullptr);
}

TEST_F(RefTest, UnknownSceneLogsAnErrorAndKeepsTheCurrentOne) {
  Ref<GameObject> level = scene.FindObjectByName("Level");
  test::LogCapture capture;
  scene.LoadScene("nowhere");
  Frame();
  EXPECT_TRUE(capture.Has(LogLevel::Error, {"nowhere"}));
  EXPECT_TRUE(level);
  EXPECT_EQ(scene.activeSceneName(), "level");
  // A failed load must not count as a load, so the number stays at the fixture's 1.
  EXPECT_EQ(scene.loadCount(), 1);
}

}  // namespace
}  // namespace sb
