#pragma once
// Removes a one-shot effect once its particles have finished.
#include "platform/engine.h"

namespace sb {

class ParticleScript : public Component {
 public:
  ParticleSystem* DiamondBreak = nullptr;

 protected:
  void Start() override { DiamondBreak = GetComponent<ParticleSystem>(); }
  void Update() override {
    if (!DiamondBreak->isPlaying()) scene().Destroy(&gameObject());
  }
};

}  // namespace sb
