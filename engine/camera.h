#pragma once
// The scene's camera: orthographic, with the colour the world is cleared to.
#include "engine/component.h"
#include "engine/math.h"

namespace sb {

class Camera : public Component {
 public:
  bool orthographic = true;
  float orthographicSize = 5;
  Color backgroundColor{0.19f, 0.3f, 0.47f, 0};
  float nearClip = 0.3f;
  float farClip = 1000;
  // Draws the world mirrored left to right. The world's axes are left-handed, so a camera looking
  // along the path sees the ball's first heading on its left; mirrored, the first heading is on
  // the right, as the tutorial's first prompt says.
  bool mirrored = false;
  // Wide (landscape) screens: the view shows at most this many world units across (0: no limit)
  // by closing in, so the world fills a wide window as it fills a phone. It closes in towards
  // viewFocus, a point of the view given as an offset from its centre (camera right and up, world
  // units), which therefore keeps its place on the screen.
  float maxViewWidth = 0;
  // Tall screens: the view shows at least this many world units across (0: no limit), so a
  // window turned from landscape to a tall portrait mid-run still shows the whole path's width.
  float minViewWidth = 0;
  Vec2 viewFocus;

  // The half-height of the view drawn at this aspect (width / height), and its centre's offset
  // along the camera's right and up axes.
  float ViewSize(float aspect) const;
  Vec2 ViewShift(float aspect) const;
};

}  // namespace sb
