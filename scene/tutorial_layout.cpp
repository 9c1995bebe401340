#include "scene/tutorial_layout.h"


#include "scene/ui_factory.h"
#include "scene/ui_palette.h"
#include "scene/world_geometry.h"
#include "ui/tutorial.h"
#include "ui/tutorial_hand.h"
#include "ui/tutorial_user_interface.h"
#include "engine/game_object.h"
#include "engine/math.h"
#include "engine/portable_math.h"
#include "engine/physics_world.h"
#include "engine/scene.h"
#include "engine/transform.h"
#include "engine/ui_image.h"
#include "engine/ui_rect_transform.h"
#include "engine/ui_text.h"

namespace sb {

using namespace ui_factory;
using namespace palette;

namespace {

// The hand's holder: one local unit is 50 canvas units. The holder sits 13.9 units left of the
// canvas's middle, so the shown hand (local x 13.9) is centred and the hidden one (25) lies 555
// canvas units to the right, off a 1080-wide screen.
constexpr float kHandUnit = 50;
constexpr float kHandHeight = 800;  // canvas units above the bottom: between the play button and the message
constexpr float kHandSize = 4;      // local units: 200 canvas units

// Where the tutorial looks from: just above the tile tops, a little behind the ball's first
// heading (-x), so that its left ray, pointing across the path (+z), meets the tile the ball must
// turn onto just as the ball reaches the middle of the corner tile. World units.
constexpr float kLookBehind = 1.2f;
constexpr float kLookAboveTiles = 0.3f;
constexpr float kLookReach = 3.0f;  // the left ray meets the tile tops one tile across

// Forward points down (slightly back), onto the tile under the look: the first prompt comes as
// soon as the run starts. Left points across the path (+z), tilted down to the tile tops one tile
// away: it finds a "TopTile" beside the ball only at the corner where the path turns.
Quat TutorialLookRotation() {
  float tilt = portable_math::Atan(kLookAboveTiles / kLookReach) * kRadToDeg;
  Quat downwardWithLeftAcross = Quat::AngleAxis(90, Vec3::Up()) * Quat::AngleAxis(90, Vec3::Right());
  return Quat::AngleAxis(tilt, Vec3::Right()) * downwardWithLeftAcross;
}

}  // namespace

void BuildTutorial(Scene& s, GameObject& ball) {
  // A child of the ball, so the looks travel with it; the ball's scale divides the offset.
  using namespace geometry;
  GameObject* o = s.CreateObject("Tutorial", &ball.transform);
  Vec3 offset{kLookBehind, kTileTop + kLookAboveTiles - BallStart().y, 0};
  o->transform.localPosition = offset * (1.0f / ball.transform.localScale.get().x);
  o->transform.localRotation = TutorialLookRotation();
  o->AddComponent<Tutorial>()->layerMask = kDefaultRaycastLayers;
}

void BuildTutorialUi(Scene& s, Transform* canvas) {
  // White on a dark plate reads over every path colour; the pulse shows as a ring around the plate.
  Text* label = Label(s, canvas, "TutorialText", "", {{0.5f, 0}, {0, 1040}, {1000, 140}}, 72, kWhite);
  label->backing = Color::FromBytes(36, 40, 54, 235);
  label->alphaRing = kWarm;
  label->gameObject().AddComponent<TutorialUserInterface>();

  GameObject* holder = s.CreateObject("TutorialHandHolder", canvas);
  auto* holderRect = holder->AddComponent<RectTransform>();
  holderRect->anchorMin = holderRect->anchorMax = {0.5f, 0};
  holderRect->anchoredPosition = {-TutorialHand::kShownX * kHandUnit, kHandHeight};
  holderRect->sizeDelta = {0, 0};
  holder->transform.localScale = {kHandUnit, kHandUnit, 1};

  Placement hidden{{0.5f, 0.5f}, {0, 0}, {kHandSize, kHandSize}};  // the local x places it
  GameObject* hand = Box(s, &holder->transform, "TutorialHand", hidden, kWhite);
  const Vec3& at = hand->transform.localPosition;
  hand->transform.localPosition = Vec3{TutorialHand::kHiddenX, at.y, at.z};
  auto* picture = hand->GetComponent<Image>();
  picture->sprite = Sprite{"hand"};
  picture->raycastTarget = false;  // taps go through to whatever lies below
  hand->AddComponent<TutorialHand>();
  hand->SetActive(false);  // shown by the tutorial's first prompt

  if (auto* tutorial = s.FindObjectOfType<Tutorial>(true)) tutorial->_gameObject = hand;
}

}  // namespace sb
