#pragma once
// The measures of the world, chosen together: tiles 3 units square with their tops at height 5,
// so the pickup text starts 1.8 above a tile (6.8) and rises to 8.9, and the camera's 25.8
// half-height shows about thirty tiles of path ahead of the ball.
#include "engine/math.h"

namespace sb::geometry {

constexpr float kTileSize = 3.0f;
constexpr float kTileHeight = 7.0f;
constexpr float kTileTop = 5.0f;  // world height of every tile's top face
constexpr float kBallRadius = 0.6f;
constexpr float kPlatformSize = 9.0f;
constexpr float kDiamondHeight = 1.5f;  // above the tile top
constexpr float kPickupTextHeight = 6.8f;
constexpr float kGravity = -30.0f;  // a brisk fall reads better than earth's at this scale

// The camera looks down 30 degrees along the bisector of the ball's two headings.
constexpr float kCameraPitch = 30.0f;
constexpr float kCameraYaw = -45.0f;
constexpr float kCameraDistance = 80.0f;

inline Vec3 BallStart() { return {0, kTileTop + kBallRadius, 0}; }

}  // namespace sb::geometry
