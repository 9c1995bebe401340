#pragma once
// Camera and screen matrices of the left-handed world (x right, y up, z forward). GL-free, so the
// maths is testable without a context. Clip space is OpenGL's: x, y, z all in -1..1, z = -1 at near.
#include "engine/math.h"
#include "engine/camera.h"

namespace sb {

class Camera;

class CameraMath {
 public:
  // World to camera space for a camera at camPos turned by camRot; it looks along its own +z, up is +y.
  static Mat4 View(Vec3 camPos, Quat camRot);
  // Camera space to clip space: y in +-orthoSize, x in +-orthoSize * aspect (width / height),
  // depth nearZ..farZ in front of the camera.
  static Mat4 Orthographic(float orthoSize, float aspect, float nearZ, float farZ);
  static Mat4 OrthoViewProjection(Vec3 camPos, Quat camRot, float orthoSize, float aspect, float nearZ,
                                  float farZ);
  // The scene camera's whole view and projection at this aspect, mirrored when it is set so.
  static Mat4 ForCamera(const Camera& camera, float aspect);
  // Clip space to framebuffer pixels with the origin at the top-left corner.
  static Vec2 ClipToPixels(Vec3 clip, float width, float height);
  static Vec2 WorldToPixels(const Mat4& viewProjection, Vec3 world, float width, float height);
  // Inverse-transpose of the model matrix's 3x3, scaled by |det|: turns normals correctly under
  // non-uniform and even flattening (zero) scales. Column-major, 9 floats.
  static void NormalMatrix(const Mat4& model, float out[9]);
};

}  // namespace sb
