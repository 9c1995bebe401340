// User-interface layout on the canvas, canvas scaling, and pointer routing to buttons.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "engine/game_object.h"
#include "engine/ui_button.h"
#include "engine/ui_canvas.h"
#include "engine/ui_image.h"
#include "engine/ui_rect_transform.h"
#include "tests/engine/scene_fixture.h"
#include "engine/math.h"
#include "engine/scene.h"
#include "engine/screen.h"
#include "engine/transform.h"

namespace sb {
namespace {

// x and y are the corner with the lowest coordinates, in canvas units with y growing upwards.
// EXPECT lets a wrong rectangle report all of its wrong sides at once.
void ExpectRect(const Rect& r, float x, float y, float w, float h) {
  EXPECT_FLOAT_EQ(r.x, x);
  EXPECT_FLOAT_EQ(r.y, y);
  EXPECT_FLOAT_EQ(r.width, w);
  EXPECT_FLOAT_EQ(r.height, h);
}

// Every test starts with one canvas at the root of the fixture's scene. The scene makes the
// objects and closes in TearDown, so the pointers kept here are never deleted by the tests.
class UiTest : public test::SceneFixture {
 protected:
  UiTest() {
    root = scene.CreateObject("Canvas");
    root->AddComponent<RectTransform>();
    canvas = root->AddComponent<Canvas>();
  }
  // Both anchors sit on one point of the parent, so the size given is the node's own size before
  // scaling. A test that wants a node to follow its parent's size must move the anchors apart
  // afterwards.
  RectTransform* Node(const char* name, GameObject* parent, Vec2 anchor, Vec2 pivot, Vec2 position, Vec2 size) {
    GameObject* o = scene.CreateObject(name, &parent->transform);
    auto* rect = o->AddComponent<RectTransform>();
    rect->anchorMin = rect->anchorMax = anchor;
    rect->pivot = pivot;
    rect->anchoredPosition = position;
    rect->sizeDelta = size;
    return rect;
  }
  GameObject* root = nullptr;
  Canvas* canvas = nullptr;
};

// On a 1080x1920 canvas the badge's pivot, its top-right corner, lands at (1080 - 20, 1920 - 30) =
// (1060, 1890). Half of 200x100 is 100x50, so its rectangle starts at (960, 1840). The dot's
// offset of 10 is halved too: 960 + 5 = 965.
TEST_F(UiTest, CanvasRectAppliesAnchorsPivotsAndEveryScaleOfTheChain) {
  // A half-size badge inset from the top-right corner, with a dot and a fill inside it.
  RectTransform* badge = Node("Badge", root, {1, 1}, {1, 1}, {-20, -30}, {200, 100});
  badge->transform().localScale = {0.5f, 0.5f, 1};
  RectTransform* dot = Node("Dot", &badge->gameObject(), {0, 0}, {0, 0}, {10, 10}, {20, 20});
  RectTransform* fill = Node("Fill", &badge->gameObject(), {0, 0}, {0, 0}, {0, 0}, {0, 0});
  fill->Stretch();
  RectTransform* margin = Node("Margin", root, {0, 0}, {0.5f, 0.5f}, {0, 0}, {-100, -200});
  // With the anchors on opposite corners the size becomes a difference from the parent's: 1080 -
  // 100 = 980 wide and 1920 - 200 = 1720 high, centred, which leaves margins of 50 and 100.
  margin->anchorMax = {1, 1};
  ExpectRect(badge->CanvasRect(), 960, 1840, 100, 50);
  ExpectRect(dot->CanvasRect(), 965, 1845, 10, 10);
  ExpectRect(fill->CanvasRect(), 960, 1840, 100, 50);
  ExpectRect(margin->CanvasRect(), 50, 100, 980, 1720);
}

struct ScreenCase {
  // The scale is screen pixels per canvas unit, the smaller of width / 1080 and height / 1920 in
  // these rows. For 720x1920 that is 2/3, so the canvas is 1080 wide and 1920 / (2/3) = 2880 high.
  float width, height, scale, canvasWidth, canvasHeight;
};

TEST_F(UiTest, CanvasKeepsTheReferenceResolutionInsideAnyScreen) {
  const ScreenCase kScreens[] = {
      {1080, 1920, 1, 1080, 1920},
      {540, 960, 0.5f, 1080, 1920},
      {1080, 2400, 1, 1080, 2400},  // taller: more room above and below
      {720, 1920, 2 / 3.0f, 1080, 2880},
  };
  for (const ScreenCase& c : kScreens) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
    Screen::SetSize(c.width, c.height);
    EXPECT_FLOAT_EQ(canvas->ScaleFactor(), c.scale);
    EXPECT_FLOAT_EQ(canvas->Size().x, c.canvasWidth);
    EXPECT_FLOAT_EQ(canvas->Size().y, c.canvasHeight);
    // Screen y grows downwards and canvas y upwards, so the screen's origin is the canvas's full
    // height.
    Vec2 topLeft = canvas->ScreenToCanvas({0, 0});
    EXPECT_FLOAT_EQ(topLeft.x, 0);
    EXPECT_FLOAT_EQ(topLeft.y, c.canvasHeight);
    Vec2 back = canvas->CanvasToScreen(canvas->ScreenToCanvas({c.width / 4, c.height / 3}));
    EXPECT_FLOAT_EQ(back.x, c.width / 4);
    EXPECT_FLOAT_EQ(back.y, c.height / 3);
  }
}

enum class Cover { None, Panel, PanelIgnoringThePointer };

// heldDown is what the button must report right after the press frame, clicks the total once the
// gesture is over; a press that slides off has the first without the second.
struct ClickCase {
  const char* name;
  Vec2 press, release;  // screen pixels on a 540x960 screen
  Cover cover;
  bool interactable;
  bool heldDown;
  int clicks;
};

void PrintTo(const ClickCase& c, std::ostream* os) { *os << c.name; }

// The button spans canvas x 390..690, y 900..1020: screen x 195..345, y 450..510 at half scale.
// Its icon sits in the middle.
constexpr Vec2 kIcon{270, 480}, kButtonEdge{210, 500}, kElsewhere{270, 700};

const ClickCase kClicks[] = {
    {"press and release over it", kButtonEdge, kButtonEdge, Cover::None, true, true, 1},
    {"press and release over its icon", kIcon, kIcon, Cover::None, true, true, 1},
    {"press on it, release elsewhere", kButtonEdge, kElsewhere, Cover::None, true, true, 0},
    {"press elsewhere, release on it", kElsewhere, kButtonEdge, Cover::None, true, false, 0},
    {"a panel above it", kIcon, kIcon, Cover::Panel, true, false, 0},
    {"a panel above it that ignores the pointer", kIcon, kIcon, Cover::PanelIgnoringThePointer, true, true, 1},
    {"not interactable", kIcon, kIcon, Cover::None, false, false, 0},
};

class ClickTest : public UiTest, public testing::WithParamInterface<ClickCase> {};

TEST_P(ClickTest, ReleaseOverThePressedButtonClicksIt) {
  const ClickCase& c = GetParam();
  Screen::SetSize(540, 960);
  RectTransform* rect = Node("Play", root, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {300, 120});
  GameObject& play = rect->gameObject();
  play.AddComponent<Image>();
  auto* button = play.AddComponent<Button>();
  button->interactable = c.interactable;
  // The icon has an image but no button of its own, so a press that lands on it has to count for
  // its parent.
  Node("Icon", &play, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {40, 40})->gameObject().AddComponent<Image>();
  if (c.cover != Cover::None) {
    // Made after the button under the same root and stretched over the whole canvas, so it lies in
    // front of both press points.
    RectTransform* panel = Node("Panel", root, {0, 0}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    panel->Stretch();
    panel->gameObject().AddComponent<Image>()->raycastTarget = c.cover == Cover::Panel;
  }
  int clicks = 0;
  button->onClick.AddListener([&] { ++clicks; });

  // The pointer moves in a held frame of its own before the release. The two idle frames at the
  // end give a late or repeated click time to show in the count.
  Frame({.pointerPressed = true, .pointerHeld = true, .pointerPosition = c.press});
  EXPECT_EQ(button->pressed(), c.heldDown);
  Frame({.pointerHeld = true, .pointerPosition = c.release});
  Frame({.pointerReleased = true, .pointerPosition = c.release});
  Frames(2);
  EXPECT_EQ(clicks, c.clicks);
  EXPECT_FALSE(button->pressed());
}

// No name generator here: the rows' names hold spaces and commas, which GoogleTest does not accept
// in test names. The tests are numbered and PrintTo shows the row's name instead.
INSTANTIATE_TEST_SUITE_P(Gestures, ClickTest, testing::ValuesIn(kClicks));

enum class Before { Nothing, HideFirst, HideAndShowFirst, DestroyFirst, SwitchOffFirst, CanvasOfFirstOff };

struct KeyCase {
  // Becomes part of the test's name, so it must be unique and hold no spaces.
  const char* name;
  Before before;
  const char* pressed;  // the button the key presses, or "" for none
};

// Two Space buttons side by side, each on a canvas of its own, and a third made once the run is
// under way: the key presses the first made of those it can reach, whatever came and went.
const KeyCase kKeys[] = {
    {"FirstMade", Before::Nothing, "First"},
    {"NextOnceTheFirstIsHidden", Before::HideFirst, "Second"},
    {"FirstAgainOnceItShowsAgain", Before::HideAndShowFirst, "First"},
    {"NextOnceTheFirstIsDestroyed", Before::DestroyFirst, "Second"},
    {"NextWhileTheFirstIsSwitchedOff", Before::SwitchOffFirst, "Second"},
    {"NextWhileTheFirstsCanvasIsOff", Before::CanvasOfFirstOff, "Second"},
};

class KeyTest : public UiTest, public testing::WithParamInterface<KeyCase> {
 protected:
  // The listener keeps a reference to the caller's string and the bare name pointer, so both must
  // outlive the last click. Each click overwrites the string, so it shows the latest button
  // pressed.
  Button* Make(const char* name, GameObject* canvasObject, float x, std::string& pressed) {
    RectTransform* rect = Node(name, canvasObject, {0.5f, 0.5f}, {0.5f, 0.5f}, {x, 0}, {200, 120});
    rect->gameObject().AddComponent<Image>();
    auto* button = rect->gameObject().AddComponent<Button>();
    button->key = ButtonKey::Confirm;
    button->onClick.AddListener([&pressed, name] { pressed = name; });
    return button;
  }
};

TEST_P(KeyTest, SpacePressesTheFirstMadeButtonItReaches) {
  const KeyCase& c = GetParam();
  Screen::SetSize(540, 960);
  std::string pressed;
  Button* first = Make("First", root, -300, pressed);
  GameObject* secondCanvas = scene.CreateObject("SecondCanvas");
  secondCanvas->AddComponent<RectTransform>();
  secondCanvas->AddComponent<Canvas>();
  Make("Second", secondCanvas, 300, pressed);
  // The first two buttons live through a frame before the third exists, so it joins a run already
  // under way.
  Frame();
  Make("Third", secondCanvas, 0, pressed);
  switch (c.before) {
    case Before::Nothing: break;
    case Before::HideFirst: first->gameObject().SetActive(false); break;
    case Before::HideAndShowFirst:
      first->gameObject().SetActive(false);
      // A whole frame passes with the button hidden. If showing it again put it behind the others,
      // Second would answer the key and the row would fail.
      Frame();
      first->gameObject().SetActive(true);
      break;
    // The pointer to the first button must not be used from here on.
    case Before::DestroyFirst: scene.Destroy(&first->gameObject()); break;
    case Before::SwitchOffFirst: first->interactable = false; break;
    // The button's own object stays active; only the canvas above it is off.
    case Before::CanvasOfFirstOff: root->SetActive(false); break;
  }
  // The change gets a frame of its own before the key is tapped.
  Frame();
  Frame({.keyTap = true});
  EXPECT_EQ(pressed, c.pressed);
}

INSTANTIATE_TEST_SUITE_P(Keys, KeyTest, testing::ValuesIn(kKeys),
                         [](const testing::TestParamInfo<KeyCase>& p) { return std::string(p.param.name); });

// The runtime listener is added first, yet the scene's is expected to run first. After the removal
// only the scene's is left, so the second call adds a single "scene" to the trace.
TEST(ButtonClickedEventTest, RemoveAllListenersKeepsTheSceneWiring) {
  ButtonClickedEvent onClick;
  std::vector<std::string> trace;
  onClick.AddListener([&] { trace.push_back("runtime"); });
  onClick.AddPersistentListener([&] { trace.push_back("scene"); });
  onClick.Invoke();
  onClick.RemoveAllListeners();
  EXPECT_EQ(onClick.RuntimeListenerCount(), 0u);
  onClick.Invoke();
  EXPECT_EQ(trace, (std::vector<std::string>{"scene", "runtime", "scene"}));
}

}  // namespace
}  // namespace sb
