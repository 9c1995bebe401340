#pragma once
// Makes its object breathe without end: 1.1 times its size, then 0.9, half a second each way.
#include "engine/component.h"
#include "engine/ui_rect_transform.h"

namespace sb {

class PopUpPopInTransition : public Component {
 public:
  RectTransform* rectTransform = nullptr;

  void DoO();
  void Do();

 protected:
  void OnEnable() override;
};

}  // namespace sb
