#pragma once
// Grows a group of objects to full size when enabled and shrinks them to nothing when disabled,
// all of them together.
#include <vector>

#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/math.h"

namespace sb {

class PopUpTransition : public Component {
 public:
  std::vector<GameObject*> gameObjects;
  float transitionTime = 0.29f;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  void ScaleAll(Vec3 to);
};

}  // namespace sb
