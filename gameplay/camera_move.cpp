/*
 * Sets the camera's view size once on waking, then moves it each frame along a heading that a tap
 * sets and that death or the main menu clears.
 */
#include "gameplay/camera_move.h"

#include <algorithm>

#include "gameplay/player_script.h"
#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/instance.h"
#include "engine/math.h"
#include "engine/ref.h"
#include "engine/screen.h"
#include "engine/time.h"
#include "engine/transform.h"

namespace sb {

WorldLocal<Ref<CameraMove>> CameraMove::instance;

CameraMove* CameraMove::Instance() { return FindInstance(*instance); }

// With the defaults (182 x 323, size 25.8), a 1080 x 2160 screen has r = 2 and gets about 29.07; a
// square one would get less, so the base size stands.
float CameraMove::FittedSize(float baseSize, float width, float height, float screenWidth, float screenHeight) {
  float r = screenHeight / screenWidth;
  return std::max(baseSize * (width * r / height), baseSize);
}

void CameraMove::Awake() {
  GetComponent<Camera>()->orthographicSize =
      FittedSize(baseOrthographicSize, baseWidth, baseHeight, Screen::Width(), Screen::Height());
}

void CameraMove::Update() {
  PlayerScript* player = player_.get();
  if (!player) player_ = player = PlayerScript::Instance();
  if (player->isDead || player->GetPlayState() == PlayState::MAINMENU) {
    dirCamera = Vec3::Zero();
    return;
  }
  // Forward turned up by 30 degrees: level for a camera pitched 30 degrees down.
  if (Input::TapBegan()) dirCamera = {0, 0.5f, 0.8660254f};
  // The heading has length 1, so a speed of 10 moves the camera about 7.07 a second.
  transform().Translate(dirCamera * (player->speed / 1.4142135f * Time::DeltaTime()));
}

}  // namespace sb
