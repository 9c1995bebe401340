#pragma once
// The state of a run: game state, speed, score, the run's diamonds and its end. Every fifty
// points the path changes colour (and the music rises); every hundred the ball gets faster.
#include <cstdint>
#include <limits>
#include <string>

#include "gameplay/play_state.h"
#include "engine/camera.h"
#include "engine/collider.h"
#include "engine/component.h"
#include "engine/event.h"
#include "engine/game_object.h"
#include "engine/material.h"
#include "engine/math.h"
#include "engine/mesh_renderer.h"
#include "engine/ref.h"
#include "engine/scene.h"
#include "engine/ui_button.h"
#include "engine/world.h"

namespace sb {

class AudioManager;
class PlayerData;
class PlayerMovement;

struct Color32 {
  uint8_t r = 0, g = 0, b = 0, a = 0;
  constexpr Color ToColor() const { return Color::FromBytes(r, g, b, a); }
};

class PlayerScript : public Component {
 public:
  static Event<>& ScoreMultipleOfFifty();
  // What the run's screens show, announced so that gameplay/ never reaches into ui/: the diamonds
  // the save holds at the ball's first frame, a score above the best (each new one), a
  // diamond picked up, and the fall that ends the run (the best score already saved).
  static Event<uint32_t>& Started();
  static Event<int32_t>& BestScoreBeaten();
  static Event<>& DiamondPicked();
  static Event<>& RunEnded();

  uint32_t _initialSpeed = 12;
  Color32 _initialColor{61, 155, 203, 255};
  AudioManager* _audioManager = nullptr;
  PlayerData* playerData = nullptr;
  float speed = 0;
  float tmpspeed = 0;
  float speedTime = 0;
  PlayState playState = PlayState::MAINMENU;
  bool isDead = false;
  Button* StartLabelButton = nullptr;
  Template DiamondBreak, DiamondSUpBreak, DiamondSSlowBreak;
  Ref<GameObject> AddScoreText;
  uint8_t textAlpha = 255;
  MaterialPtr TileMaterial;
  Color newColor{0, 0, 0, 0};
  int32_t ScoreNum = 0;
  uint32_t diamondNum = 0;
  int32_t tmpScoreNum = 0;
  int32_t tmpScoreNumInNornal = 0;
  Camera* CaremaBgColor = nullptr;
  static WorldLocal<Ref<PlayerScript>> instance;
  int32_t flag = 0;

  static PlayerScript* Instance();
  // The ball's movement, beside this on its object: the bots and the tap measures read its heading
  // every frame, without a search of the object's components each time.
  PlayerMovement* Movement();
  PlayState GetPlayState() const { return playState; }
  void Play() { playState = PlayState::NORMAL; }
  void PlayStart() { isDead = false; }
  // The tutorial's prompts stop the ball and its answers set it going again.
  void Tutorial_PauseGame(const std::string& message);
  void Tutorial_UnPauseGame(const std::string& message);

  // Diamond pickups seen from the ball, by the tag of the volume entered.
  void DiamondTriggerHandler(Collider& diamond);
  void DiamondUpTriggerHandler(Collider& diamond);
  void DiamondSlowTriggerHandler(Collider& diamond);
  // The power-up window: ramps the speed and tints the background by state.
  void CollierDiamondState();

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnTriggerEnter(Collider& other) override;
  void OnTriggerExit(Collider& other) override;

 private:
  void CountTap();
  void PickupTextStep(GameObject& text);
  void ColourStep();
  void BestScoreLabelStep();
  void EndPowerUp();
  void TintBackground(Color goal);
  void EndRun();
  void EndRunOnce();

  TextMesh* addScoreMesh_ = nullptr;
  // The score last held against the best (none yet: the lowest int).
  int32_t comparedScore_ = std::numeric_limits<int32_t>::min();
  PlayerMovement* movement_ = nullptr;
};

}  // namespace sb
