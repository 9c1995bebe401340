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
// Where the ball starts in the view, from its centre along the camera's right and up axes: a little
// right of the middle and low, so the path ahead is in view.
inline constexpr Vec2 kBallInView{2.0f, -9.0f};
// A landscape view is at most this wide (world units; a phone's is about 29): the path then
// covers about a quarter of a 16:9 frame, as of a phone's, with over three seconds of it in view
// ahead at the starting speed.
constexpr float kLandscapeViewWidth = 42.0f;

inline Vec3 BallStart() { return {0, kTileTop + kBallRadius, 0}; }

}  // namespace sb::geometry
