#pragma once
// The follow camera: fits its orthographic size to the screen on wake, then glides along a
// fixed level heading at the ball's progress speed from the first tap until the run ends.
#include "engine/component.h"
#include "engine/math.h"
#include "engine/ref.h"
#include "engine/world.h"

namespace sb {

class PlayerScript;

class CameraMove : public Component {
 public:
  float baseWidth = 182;
  float baseHeight = 323;
  float baseOrthographicSize = 25.8f;
  Vec3 dirCamera;
  static WorldLocal<Ref<CameraMove>> instance;

  static CameraMove* Instance();
  // The size for a screen: the reference width of the world is kept on taller screens.
  static float FittedSize(float baseOrthographicSize, float baseWidth, float baseHeight, float screenWidth,
                          float screenHeight);

 protected:
  void Awake() override;
  void Update() override;

 private:
  // The ball it follows, kept rather than asked for every frame.
  Ref<PlayerScript> player_;
};

}  // namespace sb
