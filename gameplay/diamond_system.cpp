/*
 * Answers a diamond pickup: the diamond and its tile's shadow vanish, a break effect appears and a
 * sound plays. The subscription lasts while the component is enabled, and the diamond's tag picks
 * both effect and sound. Effects come from pools, one per template, which Start fills in advance
 * and TakeEffect extends when every object is busy.
 */
#include "gameplay/diamond_system.h"

#include <algorithm>
#include <cmath>

#include "audio/audio_manager.h"
#include "gameplay/particle_script.h"
#include "gameplay/player_script.h"
#include "gameplay/point_of_intrest.h"
#include "engine/collider.h"
#include "engine/game_object.h"
#include "engine/math.h"
#include "engine/particle_system.h"
#include "engine/ref.h"
#include "engine/scene.h"
#include "engine/transform.h"

namespace sb {

void DiamondSystem::OnEnable() {
  token_ = PointOfIntrest::OnDiamondTriggerd().Subscribe(
      [this](Collider& c, GameObject& o, GameObject& d) { PointOfIntrest_OnDiamondTriggerd(c, o, d); });
}

// The handler captures this, so it must not stay subscribed once the component is disabled.
void DiamondSystem::OnDisable() { PointOfIntrest::OnDiamondTriggerd().Unsubscribe(token_); }

void DiamondSystem::Start() {
  _audioManager = scene().FindObjectOfType<AudioManager>();
  // Enough of each kind for the pickups of one effect's lifetime at top speed, made now and
  // switched off: the run's pickups then reuse them.
  if (PlayerScript* player = PlayerScript::Instance())
    for (const Template* effect : {&player->DiamondBreak, &player->DiamondSUpBreak, &player->DiamondSSlowBreak})
      for (int i = 0; i < 4; ++i) TakeEffect(*effect, {}, {});
  // Switched off only after the loops above: TakeEffect prefers an inactive object, so doing it
  // between calls would hand back the same one instead of making four.
  for (EffectPool& pool : effectPools_) {
    for (const Ref<GameObject>& object : pool.objects) object->SetActive(false);
    pool.objects.reserve(16);
  }
}

void DiamondSystem::PointOfIntrest_OnDiamondTriggerd(Collider& entering, GameObject& enteringObject,
                                                      GameObject& diamond) {
  // What picks diamonds is the ball: its script is searched for once, not at every pickup.
  if (picker_.get() != &enteringObject) {
    // Both fields change together, so the cached script belongs to the object compared above;
    // another object entering triggers a new search.
    picker_ = &enteringObject;
    pickerScript_ = enteringObject.GetComponent<PlayerScript>();
  }
  PlayerScript* player = pickerScript_;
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

// The angles come from this system's own position, not the diamond's: x = 50 gives 2 + 275 = 277
// degrees, x = -50 gives 273.
Quat DiamondSystem::BreakRotation() const {
  Vec3 at = transform().position();
  // fmod keeps the dividend's sign, so both angles stay within 24 degrees of their base.
  float a = std::fmod(at.x, 24.0f) + 275.0f;
  float c = std::fmod(at.z, 24.0f) + 115.0f;
  return Quat::Euler(a, 340.0f, c);
}

// The effect appears where the entering collider is, not at the diamond. The shadow is looked up
// under the diamond's parent, so a diamond without one skips that step.
void DiamondSystem::Break(Collider& entering, const Template& effect, GameObject& diamond) {
  diamond.SetActive(false);
  TakeEffect(effect, entering.transform().position(), BreakRotation());
  if (Transform* tile = diamond.transform.parent())
    if (GameObject* shadow = tile->gameObject().Find("BlobShadowProjector")) shadow->SetActive(false);
}

// Pools are keyed by the template's address, not its contents, so a template has to stay where it
// is for its pool to be found again.
GameObject* DiamondSystem::TakeEffect(const Template& effect, Vec3 position, Quat rotation) {
  auto pool = std::find_if(effectPools_.begin(), effectPools_.end(), [&](const EffectPool& p) { return p.effect == &effect; });
  if (pool == effectPools_.end()) pool = effectPools_.insert(effectPools_.end(), EffectPool{&effect, {}});
  for (const Ref<GameObject>& ref : pool->objects) {
    GameObject* object = ref.get();
    // Skips objects that are gone and those still active, whose effect is in use.
    if (!object || object->activeSelf()) continue;
    object->transform.SetPosition(position);
    object->transform.SetRotation(rotation);
    object->SetActive(true);
    // A reused object has played before, so its particles are started again, once it is active.
    if (auto* particles = object->GetComponent<ParticleSystem>()) particles->Play();
    return object;
  }
  // None was free, so the pool grows by one; the new object stays active and can be taken again
  // only after it is switched off.
  GameObject* object = scene().Instantiate(effect, position, rotation);
  if (auto* script = object->GetComponent<ParticleScript>()) script->recycle = true;
  pool->objects.emplace_back(object);
  return object;
}

}  // namespace sb
