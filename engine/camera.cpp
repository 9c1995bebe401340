#include "engine/camera.h"

namespace sb {

float Camera::ViewSize(float aspect) const {
  if (maxViewWidth <= 0 || aspect <= 0 || 2 * orthographicSize * aspect <= maxViewWidth) return orthographicSize;
  return maxViewWidth / (2 * aspect);
}

Vec2 Camera::ViewShift(float aspect) const {
  const float closer = 1 - ViewSize(aspect) / orthographicSize;
  return {viewFocus.x * closer, viewFocus.y * closer};
}

}  // namespace sb
