#pragma once
// The state of a run: game state, speed, score, the run's diamonds and its end. Every fifty
// points the path changes colour (and the music rises); every hundred the ball gets faster.
#include <cstdint>
#include <string>

#include "gameplay/play_state.h"
#include "platform/engine.h"
#include "engine/world.h"

namespace sb {

class AudioManager;
class PlayerData;

struct Color32 {
  uint8_t r = 0, g = 0, b = 0, a = 0;
  Color ToColor() const { return Color::FromBytes(r, g, b, a); }
};

class PlayerScript : public Component {
 public:
  static Event<>& ScoreMultipleOfFifty();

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
  PlayState GetPlayState() const { return playState; }
  void Play() { playState = PlayState::NORMAL; }
  void PlayStart() { isDead = false; }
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
  void OnEnable() override;
  void OnDisable() override;
  void Start() override;
  void Update() override;
  void OnTriggerEnter(Collider& other) override;
  void OnTriggerExit(Collider& other) override;

 private:
  void CountTap();
  void PickupTextStep();
  void ColourStep();
  void BestScoreLabelStep();
  void EndPowerUp();
  void TintBackground(Color32 target);
  void EndRun();
  void EndRunOnce();

  EventToken pauseToken_, unpauseToken_;
  TextMesh* addScoreMesh_ = nullptr;
};

}  // namespace sb
