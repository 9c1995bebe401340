/*
 * Fits the view's half-height to the window's aspect within the width limits, and shifts its
 * centre to match.
 */
#include "engine/camera.h"

namespace sb {

float Camera::ViewSize(float aspect) const {
  if (aspect <= 0) return orthographicSize;
  float size = orthographicSize;
  if (minViewWidth > 0 && 2 * size * aspect < minViewWidth) size = minViewWidth / (2 * aspect);
  if (maxViewWidth > 0 && 2 * size * aspect > maxViewWidth) size = maxViewWidth / (2 * aspect);
  return size;
}

Vec2 Camera::ViewShift(float aspect) const {
  // Size 5 closed in to 2.5 gives 0.5: the centre moves half way to viewFocus.
  const float closer = 1 - ViewSize(aspect) / orthographicSize;
  return {viewFocus.x * closer, viewFocus.y * closer};
}

}  // namespace sb
