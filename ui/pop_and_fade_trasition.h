#pragma once
// Pops its object in from nothing, holds it at full size for 2 s and switches it off: 2.6 s from
// each enabling. Activating it again while it is up changes nothing.
#include "engine/component.h"
#include "engine/ui_rect_transform.h"

namespace sb {

class PopAndFadeTrasition : public Component {
 public:
  RectTransform* rectTransform = nullptr;

  void DisableIt();
  void DisableItNow();

 protected:
  void OnEnable() override;

 private:
  float transitionTime = 0.6f;
};

}  // namespace sb
