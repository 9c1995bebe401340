/*
 * Turns taps into a heading and the player's speed into motion; dir starts at zero, so the ball
 * stands still until a first tap outside the main menu sends it left.
 */
#include "gameplay/player_movement.h"

#include "gameplay/player_script.h"
#include "engine/input.h"
#include "engine/math.h"
#include "engine/time.h"
#include "engine/transform.h"

namespace sb {

void PlayerMovement::Start() {
  dir = Vec3::Zero();
  player_ = GetComponent<PlayerScript>();
}

void PlayerMovement::Update() {
  PlayerScript* player = player_;
  if (player->playState == PlayState::MAINMENU) return;
  if (Input::TapBegan() && !player->isDead) dir = dir == Vec3::Left() ? Vec3::Forward() : Vec3::Left();
  amoutTomove = player->speed * Time::DeltaTime();
  transform().Translate(dir * amoutTomove);
}

}  // namespace sb
