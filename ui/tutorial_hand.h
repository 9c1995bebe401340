#pragma once
// The tutorial's pointer: slides in to local x 13.9 when shown and out to 25 when hidden, so the
// next showing slides in again from there.
#include "engine/component.h"

namespace sb {

class TutorialHand : public Component {
 public:
  static constexpr float kShownX = 13.9f;
  static constexpr float kHiddenX = 25.0f;
  static constexpr float kSlideSeconds = 0.5f;

 protected:
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace sb
