/*
 * Checks the camera's mathematics against positions worked out by hand. Points are placed along a
 * camera's own axes, carried through the view-projection matrix and compared in clip space or in
 * pixels, for several camera poses. Further tests fix the directions of the world axes on screen
 * and check that surface normals survive rotation, uneven scale, flattening and mirroring.
 */
#include "frontend/camera_math.h"
#include "engine/camera.h"
#include "engine/math.h"

#include <gtest/gtest.h>

namespace sb {
namespace {

// The aspect is kWidth / kHeight, 540 / 960 = 0.5625. kOrtho is half the visible height in world
// units, so half the width is 5 * 0.5625 = 2.8125.
constexpr float kOrtho = 5.0f, kAspect = 0.5625f, kNear = 0.5f, kFar = 50.0f;
constexpr float kWidth = 540, kHeight = 960;

// One pose to test; euler is in degrees.
struct Camera {
  const char* name;
  Vec3 position;
  Vec3 euler;
};

class CameraMathTest : public testing::TestWithParam<Camera> {
 protected:
  Quat Rotation() const { return Quat::Euler(GetParam().euler); }
  Mat4 ViewProjection() const {
    return CameraMath::OrthoViewProjection(GetParam().position, Rotation(), kOrtho, kAspect, kNear, kFar);
  }
  // A point given along the camera's own right, up and forward axes.
  Vec3 AlongCamera(float right, float up, float forward) const {
    // The rotation turns the offset from camera axes to world axes, and the position is added
    // after it; the other order would swing the point around the world's origin.
    return GetParam().position + Rotation() * Vec3{right, up, forward};
  }
  // An orthographic projection leaves w at 1, so transforming the point is enough and no division
  // follows.
  Vec3 Clip(Vec3 world) const { return ViewProjection().TransformPoint(world); }
};

void ExpectNear(Vec3 actual, Vec3 expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-4f);
  EXPECT_NEAR(actual.y, expected.y, 1e-4f);
  EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

// The middle depth is (0.5 + 50) / 2 = 25.25 and must land on clip z 0, with the near plane at -1
// and the far plane at 1. Sideways, 2.8125 units reach x = 1, and 5 units up reach y = 1.
TEST_P(CameraMathTest, CameraAxesReachTheClipEdges) {
  struct Case {
    Vec3 local;  // right, up, forward
    Vec3 clip;
  };
  const float mid = (kNear + kFar) * 0.5f;
  const Case cases[] = {
      {{0, 0, mid}, {0, 0, 0}},
      {{0, kOrtho, mid}, {0, 1, 0}},
      {{0, -kOrtho, mid}, {0, -1, 0}},
      {{kOrtho * kAspect, 0, mid}, {1, 0, 0}},
      {{-kOrtho * kAspect, 0, mid}, {-1, 0, 0}},
      {{0, 0, kNear}, {0, 0, -1}},
      {{0, 0, kFar}, {0, 0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "local " << c.local.x << "," << c.local.y << "," << c.local.z);
    ExpectNear(Clip(AlongCamera(c.local.x, c.local.y, c.local.z)), c.clip);
  }
}

// Both depths lie between the near and far planes. Without perspective only z may change, and it
// must grow with distance for nearer things to cover farther ones.
TEST_P(CameraMathTest, DepthDoesNotMoveAPointOnScreen) {
  Vec3 nearPoint = Clip(AlongCamera(1.5f, -2.0f, 1.0f));
  Vec3 farPoint = Clip(AlongCamera(1.5f, -2.0f, 40.0f));
  EXPECT_NEAR(nearPoint.x, farPoint.x, 1e-4f);
  EXPECT_NEAR(nearPoint.y, farPoint.y, 1e-4f);
  EXPECT_LT(nearPoint.z, farPoint.z);
}

// Clip y points up and pixel y down, so the point 5 units up lands on row 0 and the one 5 units
// down on row 960. The depth of 10 has no effect.
TEST_P(CameraMathTest, PixelsHaveTheirOriginTopLeft) {
  const Mat4 vp = ViewProjection();
  const float d = 10.0f;
  struct Case {
    Vec3 local;
    Vec2 pixel;
  };
  const Case cases[] = {
      {{0, 0, d}, {kWidth / 2, kHeight / 2}},
      {{0, kOrtho, d}, {kWidth / 2, 0}},
      {{0, -kOrtho, d}, {kWidth / 2, kHeight}},
      {{-kOrtho * kAspect, kOrtho, d}, {0, 0}},
      {{kOrtho * kAspect, -kOrtho, d}, {kWidth, kHeight}},
  };
  for (const Case& c : cases) {
    Vec2 p = CameraMath::WorldToPixels(vp, AlongCamera(c.local.x, c.local.y, c.local.z), kWidth, kHeight);
    // The tolerance is wider than for clip values because the conversion to pixels multiplies
    // rounding errors by hundreds.
    EXPECT_NEAR(p.x, c.pixel.x, 1e-2f);
    EXPECT_NEAR(p.y, c.pixel.y, 1e-2f);
  }
}

// The last pose turns about all three axes, so an error in their order or in the roll shows there.
INSTANTIATE_TEST_SUITE_P(Cameras, CameraMathTest,
                         testing::Values(Camera{"Unturned", {0, 0, 0}, {0, 0, 0}},
                                         Camera{"Game", {4, 12, -9}, {30, -45, 0}},
                                         Camera{"OtherWay", {-3, 5, 2}, {30, 135, 0}},
                                         Camera{"Rolled", {1, -2, 3}, {-20, 170, 15}}),
                         [](const testing::TestParamInfo<Camera>& p) { return p.param.name; });

// Only directions are compared, so an aspect of 1 that does not match the window does no harm.
// From z = -10 the origin is 10 units ahead and z = 1 is 11.
TEST(CameraMathWorld, UnturnedCameraSeesTheLeftHandedWorld) {
  Mat4 vp = CameraMath::OrthoViewProjection({0, 0, -10}, Quat::Identity(), kOrtho, 1.0f, kNear, kFar);
  Vec2 centre = CameraMath::WorldToPixels(vp, {0, 0, 0}, kWidth, kHeight);
  Vec2 right = CameraMath::WorldToPixels(vp, {1, 0, 0}, kWidth, kHeight);
  Vec2 up = CameraMath::WorldToPixels(vp, {0, 1, 0}, kWidth, kHeight);
  EXPECT_GT(right.x, centre.x);  // +x is to the right
  EXPECT_LT(up.y, centre.y);     // +y is up, so fewer pixels from the top
  EXPECT_LT(vp.TransformPoint({0, 0, 0}).z, vp.TransformPoint({0, 0, 1}).z);  // +z is further away
}

TEST(CameraMathWorld, PitchedCameraLooksDownOnThePath) {
  // Pitched 30 degrees down and turned to look between -x and +z, along the winding path.
  Quat rot = Quat::Euler(30, -45, 0);
  Mat4 vp = CameraMath::OrthoViewProjection({6, 10, -6}, rot, kOrtho, kAspect, kNear, kFar);
  Vec2 here = CameraMath::WorldToPixels(vp, {0, 0, 0}, kWidth, kHeight);
  Vec2 aheadLeft = CameraMath::WorldToPixels(vp, {-1, 0, 0}, kWidth, kHeight);
  Vec2 aheadForward = CameraMath::WorldToPixels(vp, {0, 0, 1}, kWidth, kHeight);
  // Both headings run up the screen, one to each side.
  EXPECT_LT(aheadLeft.y, here.y);
  // A smaller y is higher on the screen.
  EXPECT_LT(aheadForward.y, here.y);
  EXPECT_LT(aheadLeft.x, here.x);
  EXPECT_GT(aheadForward.x, here.x);
  // The 45 degree turn puts -x and +z at equal angles to either side of the view, so one unit
  // along each must rise by the same number of pixels.
  EXPECT_NEAR(here.y - aheadLeft.y, here.y - aheadForward.y, 1e-2f);
}

// Moving a normal like any other vector fails under uneven scale: with {1, 3, 0.5} the normal and
// the first tangent would become {1, 3} and {1, -3} over the root of 2, whose dot product is -4,
// not 0. The flattened model has no inverse, yet must still give a usable normal.
TEST(CameraMathNormals, NormalsStayPerpendicularToTheirSurface) {
  struct Case {
    const char* name;
    Mat4 model;
    bool hasSides;  // a flattened shape has no outside to point to
  };
  const Case cases[] = {
      {"rotated", Mat4::TRS({1, 2, 3}, Quat::Euler(20, 40, 60), Vec3::One()), true},
      {"stretched", Mat4::TRS({}, Quat::Euler(0, 30, 0), {1, 3, 0.5f}), true},
      {"flattened", Mat4::Scale({2, 0, 1}), false},
      {"mirrored", Mat4::Scale({-1, 1, 1}), true},
  };
  const Vec3 normal = Vec3::Normalize({1, 1, 0});
  // These two directions span the surface, so a vector perpendicular to both is perpendicular to
  // all of it.
  const Vec3 tangents[] = {Vec3::Normalize({1, -1, 0}), {0, 0, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    float n[9];
    CameraMath::NormalMatrix(c.model, n);
    // The nine values are stored column by column, so x multiplies n[0], n[1] and n[2].
    Vec3 turned{n[0] * normal.x + n[3] * normal.y + n[6] * normal.z, n[1] * normal.x + n[4] * normal.y + n[7] * normal.z,
                n[2] * normal.x + n[5] * normal.y + n[8] * normal.z};
    // Checked first, because a zero vector would pass every perpendicular test below.
    ASSERT_GT(Vec3::Magnitude(turned), 1e-4f);
    for (Vec3 t : tangents) EXPECT_NEAR(Vec3::Dot(turned, c.model.TransformVector(t)), 0.0f, 1e-4f);
    // Still on the outside: on the same side as the moved surface point it came from.
    if (c.hasSides) {
      // Mirroring x sends the surface point {1, 1, 0} to {-1, 1, 0}, and the normal must go with
      // it; {1, -1, 0} is just as perpendicular but points inwards. The flattened shape is left
      // out, as its dot product here is 0.
      EXPECT_GT(Vec3::Dot(turned, c.model.TransformVector(normal)), 0.0f);
    }
  }
}

}  // namespace
}  // namespace sb
