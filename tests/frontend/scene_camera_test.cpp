// The scene's camera as the window draws it: the tutorial's words must match the screen, so the
// ball's first heading (-x) runs up to the right and its second (+z) up to the left.
#include <gtest/gtest.h>

#include "engine/camera.h"
#include "frontend/camera_math.h"
#include "gameplay/camera_move.h"
#include "scene/game_session.h"
#include "scene/world_geometry.h"
#include "tests/engine/temp_folder.h"
#include "engine/game_object.h"
#include "engine/math.h"

namespace sb {
namespace {

TEST(SceneCameraTest, FirstHeadingRunsRightAndSecondLeftBothUpTheScreen) {
  test::TempFolder folder;
  SessionConfig config;
  config.dataDir = folder.Path();
  config.seed = 1;
  GameSession session(config);
  const Camera& camera = *CameraMove::Instance()->GetComponent<Camera>();
  for (float aspect : {540.0f / 960.0f, 1.0f, 16.0f / 9.0f}) {
    SCOPED_TRACE(aspect);
    Mat4 vp = CameraMath::ForCamera(camera, aspect);
    Vec3 ball = geometry::BallStart();
    Vec2 here = CameraMath::WorldToPixels(vp, ball, 540, 960);
    Vec2 first = CameraMath::WorldToPixels(vp, ball + Vec3::Left(), 540, 960);
    Vec2 second = CameraMath::WorldToPixels(vp, ball + Vec3::Forward(), 540, 960);
    EXPECT_GT(first.x, here.x) << "TAP TO MOVE RIGHT";
    EXPECT_LT(second.x, here.x) << "TAP AGAIN TO MOVE LEFT";
    EXPECT_LT(first.y, here.y);
    EXPECT_LT(second.y, here.y);
  }
}

}  // namespace
}  // namespace sb
