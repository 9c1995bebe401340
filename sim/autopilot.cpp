#include "sim/autopilot.h"

#include "gameplay/player_movement.h"
#include "gameplay/player_script.h"
#include "engine/collider.h"
#include "engine/game_object.h"
#include "engine/math.h"
#include "engine/physics_world.h"
#include "engine/rigidbody.h"
#include "engine/transform.h"
#include "replay/run_rules.h"

namespace sb {

namespace {

// The solid top of a tile at a spot of the ground, if one is there and still in place.
const Collider* GroundAt(float x, float z, float top) {
  RaycastHit hit;
  if (!Physics::Raycast({x, top + 50, z}, Vec3::Down(), &hit)) return nullptr;
  Rigidbody* body = hit.collider->attachedRigidbody();
  if (body && !body->isKinematic) return nullptr;  // already falling
  return hit.collider;
}

}  // namespace

Vec3 Autopilot::PathHeading(Vec3 ball, Bounds* tile) {
  RaycastHit under;
  if (!Physics::Raycast(ball, Vec3::Down(), &under)) return Vec3::Zero();
  Bounds b = under.collider->WorldBounds();
  Vec3 centre = (b.min + b.max) * 0.5f;
  *tile = b;
  float probe = 1.0f;  // just past the tile's edge
  if (GroundAt(b.min.x - probe, centre.z, b.max.y)) return Vec3::Left();
  if (GroundAt(centre.x, b.max.z + probe, b.max.y)) return Vec3::Forward();
  return Vec3::Zero();
}

bool Autopilot::FingerReady(double sinceLastTap) { return sinceLastTap >= RunRules::kMinTapGapSeconds; }

bool Autopilot::WantsTap(double sinceLastTap) {
  PlayerScript* player = player_.get();
  if (!player || player->isDead || player->playState == PlayState::MAINMENU) return false;
  auto* movement = player->Movement();
  Vec3 dir = movement->dir;
  // Standing still: the first tap starts the run; a tutorial pause is answered by a tap too.
  if (dir == Vec3::Zero() || player->speed == 0) return FingerReady(sinceLastTap);
  Vec3 ball = player->transform().position();
  bool onKnownTile = known_ && ball.x >= tile_.min.x && ball.x <= tile_.max.x && ball.z >= tile_.min.z &&
                     ball.z <= tile_.max.z;
  if (!onKnownTile) {
    heading_ = PathHeading(ball, &tile_);
    known_ = !(heading_ == Vec3::Zero());
  }
  Vec3 want = heading_;
  Vec3 centre = (tile_.min + tile_.max) * 0.5f;
  if (want == Vec3::Zero() || want == dir) return false;
  bool reachedMiddle = dir == Vec3::Left() ? ball.x <= centre.x : ball.z >= centre.z;
  return reachedMiddle && FingerReady(sinceLastTap);
}

}  // namespace sb
