/*
 * Builds the matrices that take world points to clip space, maps clip space to pixels, and derives
 * the matrix for normals. Products apply from right to left, so in ForCamera a point is moved,
 * turned, projected and, last, mirrored.
 */
#include "frontend/camera_math.h"

#include "engine/camera.h"
#include "engine/transform.h"
#include "engine/math.h"

namespace sb {

Mat4 CameraMath::View(Vec3 camPos, Quat camRot) {
  // The camera's placement undone: its position is taken off first, then its turn.
  return Mat4::Rotation(camRot.Normalized().Inverse()) * Mat4::Translation(-camPos);
}

Mat4 CameraMath::Orthographic(float orthoSize, float aspect, float nearZ, float farZ) {
  Mat4 p;
  p.at(0, 0) = 1.0f / (orthoSize * aspect);
  p.at(1, 1) = 1.0f / orthoSize;
  // Left-handed camera space already has z growing away from the eye, as clip space does.
  p.at(2, 2) = 2.0f / (farZ - nearZ);
  // With near 1 and far 11 the row is 0.2 and -1.2, so z = 1 gives -1 and z = 11 gives 1. The two
  // planes must differ.
  p.at(2, 3) = -(farZ + nearZ) / (farZ - nearZ);
  return p;
}

Mat4 CameraMath::OrthoViewProjection(Vec3 camPos, Quat camRot, float orthoSize, float aspect, float nearZ,
                                     float farZ) {
  return Orthographic(orthoSize, aspect, nearZ, farZ) * View(camPos, camRot);
}

Mat4 CameraMath::ForCamera(const Camera& camera, float aspect) {
  const Transform& t = camera.transform();
  const Vec2 shift = camera.ViewShift(aspect);
  // The shift is along the camera's own axes, so it is rotated into the world before it is added.
  const Vec3 centre = t.position() + t.rotation() * Vec3{shift.x, shift.y, 0};
  Mat4 vp = OrthoViewProjection(centre, t.rotation(), camera.ViewSize(aspect), aspect, camera.nearClip,
                                camera.farClip);
  return camera.mirrored ? Mat4::Scale({-1, 1, 1}) * vp : vp;
}

Vec2 CameraMath::ClipToPixels(Vec3 clip, float width, float height) {
  // Pixel y grows downwards, hence 1 - y: in 800 x 600, clip (-1, 1) is (0, 0) and (0, 0) is (400,
  // 300).
  return {(clip.x + 1.0f) * 0.5f * width, (1.0f - clip.y) * 0.5f * height};
}

Vec2 CameraMath::WorldToPixels(const Mat4& viewProjection, Vec3 world, float width, float height) {
  return ClipToPixels(viewProjection.TransformPoint(world), width, height);
}

void CameraMath::NormalMatrix(const Mat4& model, float out[9]) {
  auto a = [&](int r, int c) { return model.at(r, c); };
  // Cofactor matrix = det * inverse-transpose; no division, so a zero scale still gives normals.
  float cof[3][3];
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) {
      // Wrapping the indices round gives each cofactor its sign without a separate (-1)^(r+c).
      int r1 = (r + 1) % 3, r2 = (r + 2) % 3, c1 = (c + 1) % 3, c2 = (c + 2) % 3;
      cof[r][c] = a(r1, c1) * a(r2, c2) - a(r1, c2) * a(r2, c1);
    }
  float det = a(0, 0) * cof[0][0] + a(0, 1) * cof[0][1] + a(0, 2) * cof[0][2];
  float sign = det < 0 ? -1.0f : 1.0f;  // a mirroring model must not turn normals inwards
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) out[c * 3 + r] = cof[r][c] * sign;
}

}  // namespace sb
