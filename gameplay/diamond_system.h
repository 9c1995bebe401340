#pragma once
// The diamond's side of a pickup: hide it and its shadow, burst it, play its sound.
#include <vector>

#include "engine/collider.h"
#include "engine/component.h"
#include "engine/event.h"
#include "engine/game_object.h"
#include "engine/math.h"
#include "engine/ref.h"
#include "engine/scene.h"

namespace sb {

class AudioManager;
class PlayerScript;

class DiamondSystem : public Component {
 public:
  AudioManager* _audioManager = nullptr;

  void PointOfIntrest_OnDiamondTriggerd(Collider& entering, GameObject& enteringObject, GameObject& diamond);
  void DiamondTriggerHandler(Collider& entering, PlayerScript* player, GameObject& diamond);
  void DiamondUpTriggerHandler(Collider& entering, PlayerScript* player, GameObject& diamond);
  void DiamondSlowTriggerHandler(Collider& entering, PlayerScript* player, GameObject& diamond);
  // The rotation of the break effects, from where this object stands.
  Quat BreakRotation() const;

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void Start() override;

 private:
  void Break(Collider& entering, const Template& effect, GameObject& diamond);
  // A finished break effect of that template to play again, else a new clone kept for reuse.
  GameObject* TakeEffect(const Template& effect, Vec3 position, Quat rotation);

  // Effects by template (the player's three template fields, whose addresses do not change).
  struct EffectPool {
    const Template* effect;
    std::vector<Ref<GameObject>> objects;
  };
  std::vector<EffectPool> effectPools_;
  Ref<GameObject> picker_;  // the object that last picked a diamond, and its script
  PlayerScript* pickerScript_ = nullptr;
  EventToken token_;
};

}  // namespace sb
