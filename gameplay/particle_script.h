#pragma once
// Removes a one-shot effect once its particles have finished.
#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/particle_system.h"
#include "engine/scene.h"

namespace sb {

class ParticleScript : public Component {
 public:
  ParticleSystem* DiamondBreak = nullptr;
  // Set by a pool that reuses the effect: once finished it is switched off instead of destroyed,
  // so a pickup mid-run clones nothing.
  bool recycle = false;

 protected:
  void Start() override { DiamondBreak = GetComponent<ParticleSystem>(); }
  void Update() override {
    if (DiamondBreak->isPlaying()) return;
    if (recycle)
      gameObject().SetActive(false);
    else
      scene().Destroy(&gameObject());
  }
};

}  // namespace sb
