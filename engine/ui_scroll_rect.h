#pragma once
// A scrolling view; its vertical position is normalised (1 top, 0 bottom).
#include "engine/component.h"

namespace sb {

class GameObject;

class ScrollRect : public Component {
 public:
  float verticalNormalizedPosition = 1;
  GameObject* content = nullptr;
};

}  // namespace sb
