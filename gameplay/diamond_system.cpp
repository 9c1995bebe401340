#include "gameplay/diamond_system.h"

#include <cmath>

#include "audio/audio_manager.h"
#include "gameplay/player_script.h"
#include "gameplay/point_of_intrest.h"

namespace sb {

void DiamondSystem::OnEnable() {
  token_ = PointOfIntrest::OnDiamondTriggerd().Subscribe(
      [this](Collider& c, GameObject& o, GameObject& d) { PointOfIntrest_OnDiamondTriggerd(c, o, d); });
}

void DiamondSystem::OnDisable() { PointOfIntrest::OnDiamondTriggerd().Unsubscribe(token_); }

void DiamondSystem::Start() { _audioManager = scene().FindObjectOfType<AudioManager>(); }

void DiamondSystem::PointOfIntrest_OnDiamondTriggerd(Collider& entering, GameObject& enteringObject,
                                                      GameObject& diamond) {
  PlayerScript* player = enteringObject.GetComponent<PlayerScript>();
  if (diamond.CompareTag("Diamond")) {
    DiamondTriggerHandler(entering, player, diamond);
    _audioManager->Play(ClipNames::Diamond);
  } else if (diamond.CompareTag("DiamondSUp")) {
    DiamondUpTriggerHandler(entering, player, diamond);
    _audioManager->Play(ClipNames::DiamondUpCOLLECT);
  } else if (diamond.CompareTag("DiamondSSlow")) {
    DiamondSlowTriggerHandler(entering, player, diamond);
    _audioManager->Play(ClipNames::DiamondDownCOLLECT);
  }
}

void DiamondSystem::DiamondTriggerHandler(Collider& entering, PlayerScript* player, GameObject& diamond) {
  Break(entering, player->DiamondBreak, diamond);
}

void DiamondSystem::DiamondUpTriggerHandler(Collider& entering, PlayerScript* player, GameObject& diamond) {
  Break(entering, player->DiamondSUpBreak, diamond);
}

void DiamondSystem::DiamondSlowTriggerHandler(Collider& entering, PlayerScript* player, GameObject& diamond) {
  Break(entering, player->DiamondSSlowBreak, diamond);
}

Quat DiamondSystem::BreakRotation() const {
  Vec3 at = transform().position();
  // fmod keeps the dividend's sign, so both angles stay within 24 degrees of their base.
  float a = std::fmod(at.x, 24.0f) + 275.0f;
  float c = std::fmod(at.z, 24.0f) + 115.0f;
  return Quat::Euler(a, 340.0f, c);
}

void DiamondSystem::Break(Collider& entering, const Template& effect, GameObject& diamond) {
  diamond.SetActive(false);
  scene().Instantiate(effect, entering.transform().position(), BreakRotation());
  if (Transform* tile = diamond.transform.parent())
    if (GameObject* shadow = tile->gameObject().Find("BlobShadowProjector")) shadow->SetActive(false);
}

}  // namespace sb
