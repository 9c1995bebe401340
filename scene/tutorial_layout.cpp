#include "scene/tutorial_layout.h"

#include <cmath>

#include "scene/ui_factory.h"
#include "scene/ui_palette.h"
#include "scene/world_geometry.h"
#include "ui/tutorial.h"
#include "ui/tutorial_hand.h"
#include "ui/tutorial_user_interface.h"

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

// Forward tilts down to the tile top one tile ahead; left tilts down to the top of the tile beside
// the starting platform.
Quat TutorialLookRotation() {
  using namespace geometry;
  float drop = BallStart().y - kTileTop;                      // the ball's centre above the tile tops
  float leftReach = (kPlatformSize + kTileSize) / 2;           // the middle of a tile beside the platform
  float pitch = std::atan2(drop, kTileSize);                   // forward meets the top one tile ahead
  float roll = std::atan(drop / leftReach / std::cos(pitch));  // left meets the top leftReach away
  return Quat::Euler(pitch * kRadToDeg, 0, roll * kRadToDeg);
}

}  // namespace

void BuildTutorial(Scene& s, GameObject& ball) {
  // At the ball's centre (inside its own sphere, which a ray from inside does not hit). Forward
  // meets the starting platform ("CurrentTile") from the first frame on, so the forward prompt
  // always comes first: the state leaves STAND at once and no left sighting can find it there.
  // Left then sees a "LeftTile" only when the path starts to the left of the platform.
  GameObject* o = s.CreateObject("Tutorial", &ball.transform);
  o->transform.localRotation = TutorialLookRotation();
  o->AddComponent<Tutorial>()->layerMask = kDefaultRaycastLayers;
}

void BuildTutorialUi(Scene& s, Transform* canvas) {
  Text* label = Label(s, canvas, "TutorialText", "", {{0.5f, 0}, {0, 1040}, {1000, 140}}, 72, kInk);
  label->gameObject().AddComponent<TutorialUserInterface>();

  GameObject* holder = s.CreateObject("TutorialHandHolder", canvas);
  auto* holderRect = holder->AddComponent<RectTransform>();
  holderRect->anchorMin = holderRect->anchorMax = {0.5f, 0};
  holderRect->anchoredPosition = {-TutorialHand::kShownX * kHandUnit, kHandHeight};
  holderRect->sizeDelta = {0, 0};
  holder->transform.localScale = {kHandUnit, kHandUnit, 1};

  Placement hidden{{0.5f, 0.5f}, {0, 0}, {kHandSize, kHandSize}};  // the local x places it
  GameObject* hand = Box(s, &holder->transform, "TutorialHand", hidden, Color::FromBytes(70, 70, 80, 200));
  hand->transform.localPosition.x = TutorialHand::kHiddenX;
  auto* picture = hand->GetComponent<Image>();
  picture->sprite = Sprite{"hand"};
  picture->raycastTarget = false;  // taps go through to whatever lies below
  Label(s, &hand->transform, "Label", "TAP", {{0.5f, 0.5f}, {0, 0}, {kHandSize, 1.4f}}, 1.1f, kWhite);
  hand->AddComponent<TutorialHand>();
  hand->SetActive(false);  // shown by the tutorial's first prompt

  if (auto* tutorial = s.FindObjectOfType<Tutorial>(true)) tutorial->_gameObject = hand;
}

}  // namespace sb
