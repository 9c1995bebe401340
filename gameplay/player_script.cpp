/*
 * Drives a run frame by frame: taps raise the score, the score drives the path colour and the
 * speed, and pickups switch playState, which the power-up step in Update reads. Milestones and the
 * power-up ramp both write speed, so tmpspeed keeps the value to come back to and is refreshed
 * while the state is NORMAL. A fall or quitting goes through EndRun, which stores a better score
 * and lets the leaderboard post and the diamond payout happen once. Other code learns of all this
 * through the static events.
 */
#include "gameplay/player_script.h"

#include "audio/audio_manager.h"
#include "gameplay/camera_move.h"
#include "gameplay/player_movement.h"
#include "progress/player_data.h"
#include "services/google_auth.h"
#include "engine/world.h"
#include "engine/camera.h"
#include "engine/collider.h"
#include "engine/device.h"
#include "engine/event.h"
#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/instance.h"
#include "engine/math.h"
#include "engine/mesh_renderer.h"
#include "engine/physics_world.h"
#include "engine/preference_store.h"
#include "engine/random.h"
#include "engine/ref.h"
#include "engine/scene.h"
#include "engine/time.h"
#include "engine/transform.h"

namespace sb {

namespace {
constexpr const char* kHighestScore = "HighestScore";
constexpr float kSpeedCap = 22.0f;
constexpr float kSpeedStep = 2.0f;
constexpr float kWindowSeconds = 3.0f;
// Added per frame, not per second: the full offset of 4 takes about 20 frames, however long they
// last.
constexpr float kRampPerFrame = 0.2f;
constexpr float kRampBound = 4.0f;
// Converted once, not on every frame the background is tinted.
constexpr Color kNormalBackground = Color32{240, 240, 240, 5}.ToColor();
constexpr Color kSpeedUpBackground = Color32{237, 249, 178, 5}.ToColor();
constexpr Color kSlowDownBackground = Color32{172, 213, 246, 5}.ToColor();
constexpr float kPickupTextTop = 8.9f;
}  // namespace

WorldLocal<Ref<PlayerScript>> PlayerScript::instance;

Event<>& PlayerScript::ScoreMultipleOfFifty() {
  static WorldLocal<Event<>> event;
  return *event;
}

Event<uint32_t>& PlayerScript::Started() {
  static WorldLocal<Event<uint32_t>> event;
  return *event;
}

Event<int32_t>& PlayerScript::BestScoreBeaten() {
  static WorldLocal<Event<int32_t>> event;
  return *event;
}

Event<>& PlayerScript::DiamondPicked() {
  static WorldLocal<Event<>> event;
  return *event;
}

Event<>& PlayerScript::RunEnded() {
  static WorldLocal<Event<>> event;
  return *event;
}

PlayerScript* PlayerScript::Instance() { return FindInstance(*instance); }

PlayerMovement* PlayerScript::Movement() {
  // A component stays on its object until the object goes, and this with it.
  if (!movement_) movement_ = GetComponent<PlayerMovement>();
  return movement_;
}

void PlayerScript::Awake() {
  playerData = GetComponent<PlayerData>();
  _audioManager = scene().FindObjectOfType<AudioManager>();
}

void PlayerScript::Start() {
  speed = static_cast<float>(_initialSpeed);
  TileMaterial->color = _initialColor.ToColor();
  // With goal and colour equal, ColourStep blends nothing until the first milestone; left at its
  // default, newColor would pull the path toward transparent black.
  newColor = TileMaterial->color;
  CaremaBgColor = CameraMove::Instance()->GetComponent<Camera>();
  Device::UnloadUnusedAssets();
  Started().Raise(playerData->Data().diamonds);
}

void PlayerScript::Update() {
  // Quitting in mid-run ends it as a fall does, so the score and the diamonds are still recorded.
  if (Input::Quitting() && !isDead && playState != PlayState::MAINMENU && playState != PlayState::GAMEOVER) EndRun();
  if (Time::FrameCount() % 50 == 0) Device::CollectGarbage();
  CountTap();
  CollierDiamondState();
  // The text of the last pickup rises and fades while it shows (about half the frames of a run).
  if (GameObject* text = AddScoreText.get(); text && text->activeInHierarchy()) PickupTextStep(*text);
  ColourStep();
  // Told once per new score: the best moves only as a run ends, so a score that has not changed
  // since the last look is beaten or not as it was then, and its label already shows it.
  if (ScoreNum != comparedScore_) BestScoreLabelStep();
}

void PlayerScript::CountTap() {
  if (Input::TapBegan() && !isDead && playState != PlayState::MAINMENU) ++ScoreNum;
}

// Integer division finds the milestones: 49 / 50 is 0, 50 gives 1 and a new colour, 100 gives 2,
// which is even and adds 2 to speed. tmpScoreNum holds the last one handled, so a score resting at
// 50 fires once.
void PlayerScript::ColourStep() {
  if (ScoreNum / 50 > tmpScoreNum) {
    int r = Random::Range(100, 255), g = Random::Range(100, 255), b = Random::Range(100, 255);
    newColor = Color32{uint8_t(r), uint8_t(g), uint8_t(b), 255}.ToColor();
    tmpScoreNum = ScoreNum / 50;
    ScoreMultipleOfFifty().Raise();
    if (speed < kSpeedCap && tmpScoreNum % 2 == 0) speed += kSpeedStep;
  }
  if (!(TileMaterial->color == newColor))
    TileMaterial->color = Color::Lerp(TileMaterial->color, newColor, 2 * Time::DeltaTime());
}

void PlayerScript::BestScoreLabelStep() {
  comparedScore_ = ScoreNum;
  // With no best stored the comparison is against 0, so a first point already beats it.
  if (ScoreNum > PlayerPrefs::GetInt(kHighestScore, 0)) BestScoreBeaten().Raise(ScoreNum);
}

void PlayerScript::Tutorial_PauseGame(const std::string&) { speed = 0; }

void PlayerScript::Tutorial_UnPauseGame(const std::string&) { speed = static_cast<float>(_initialSpeed); }

void PlayerScript::OnTriggerEnter(Collider& other) {
  GameObject& o = other.gameObject();
  if (o.CompareTag("Diamond"))
    DiamondTriggerHandler(other);
  else if (o.CompareTag("DiamondSUp"))
    DiamondUpTriggerHandler(other);
  else if (o.CompareTag("DiamondSSlow"))
    DiamondSlowTriggerHandler(other);
}

void PlayerScript::OnTriggerExit(Collider& other) {
  if (!other.gameObject().CompareTag("Tile")) return;
  // Crossing from one tile to the next raises this exit too; it is a fall only when the ray finds
  // nothing under the ball.
  if (Physics::Raycast(transform().position(), Vec3::Down())) return;
  EndRun();
}

// Can run again after the run is over, since OnTriggerExit does not test isDead; flag limits
// EndRunOnce to the first call, so the same diamonds are not added twice.
void PlayerScript::EndRun() {
  isDead = true;
  if (ScoreNum > PlayerPrefs::GetInt(kHighestScore, 0)) PlayerPrefs::SetInt(kHighestScore, ScoreNum);
  RunEnded().Raise();
  if (flag++ == 0) EndRunOnce();
}

void PlayerScript::EndRunOnce() {
  GoogleAuth::PostScoreToLeaderboard(ScoreNum);
  _audioManager->Play(ClipNames::Fall);
  Device::Vibrate();
  playerData->AddDiamonds(diamondNum);
  playerData->SaveData();
}

void PlayerScript::DiamondTriggerHandler(Collider& diamond) {
  textAlpha = 255;
  Transform* tile = diamond.transform().parent();
  GameObject* text = tile ? tile->gameObject().Find("AddScoreText") : nullptr;
  AddScoreText = text;
  addScoreMesh_ = text ? text->GetComponent<TextMesh>() : nullptr;
  if (text) text->SetActive(true);
  diamondNum += 3;
  DiamondPicked().Raise();
}

void PlayerScript::DiamondUpTriggerHandler(Collider&) {
  // Coming from NORMAL, speedTime already holds the clock of the last normal frame, so the window
  // is running; a repeat pickup has to restart it here.
  if (playState == PlayState::SPEEDUP) speedTime = Time::Clock();
  playState = PlayState::SPEEDUP;
}

void PlayerScript::DiamondSlowTriggerHandler(Collider&) {
  if (playState == PlayState::SPEEDSLOW) speedTime = Time::Clock();
  playState = PlayState::SPEEDSLOW;
}

void PlayerScript::CollierDiamondState() {
  switch (playState) {
    case PlayState::NORMAL:
      TintBackground(kNormalBackground);
      // Count and speed are saved together, before ColourStep runs. A milestone reached on the
      // last normal frame is therefore missing from both, and EndPowerUp can still add its step.
      tmpScoreNumInNornal = tmpScoreNum;
      tmpspeed = speed;
      speedTime = Time::Clock();
      break;
    case PlayState::SPEEDUP:
      TintBackground(kSpeedUpBackground);
      if (Time::Clock() - speedTime > kWindowSeconds)
        EndPowerUp();
      else if (speed < tmpspeed + kRampBound)
        speed += kRampPerFrame;
      break;
    case PlayState::SPEEDSLOW:
      TintBackground(kSlowDownBackground);
      if (Time::Clock() - speedTime > kWindowSeconds)
        EndPowerUp();
      else if (speed > tmpspeed - kRampBound)
        speed -= kRampPerFrame;
      break;
    case PlayState::MAINMENU:
    case PlayState::GAMEOVER:
      break;
  }
}

// Going back to tmpspeed drops the ramp, but also any step ColourStep added meanwhile, so that
// step is added to tmpspeed first. Saved at speed 12 and milestone 1, with the score passing 100
// in the window: 2 > 1 and even, so the ball goes on at 14.
void PlayerScript::EndPowerUp() {
  if (tmpScoreNum > tmpScoreNumInNornal && tmpScoreNum % 2 == 0 && tmpspeed < kSpeedCap) tmpspeed += kSpeedStep;
  speed = tmpspeed;
  playState = PlayState::NORMAL;
}

void PlayerScript::TintBackground(Color goal) {
  if (CaremaBgColor->backgroundColor == goal) return;
  CaremaBgColor->backgroundColor = Color::Lerp(CaremaBgColor->backgroundColor, goal, Time::DeltaTime());
}

void PlayerScript::PickupTextStep(GameObject& text) {
  Vec3 at = text.transform.position();
  Vec3 target{at.x, kPickupTextTop, at.z};
  if (!(at == target)) text.transform.SetPosition(Vec3::Lerp(at, target, 10 * Time::DeltaTime()));
  float fade = 400 * Time::DeltaTime();
  // At 60 frames a second fade is about 6.67, cut to 6, so 255 becomes 249. The test keeps the
  // unsigned alpha from wrapping below zero; the fade stops just above it.
  if (textAlpha - fade > 0) textAlpha = static_cast<uint8_t>(textAlpha - static_cast<uint8_t>(fade));
  if (addScoreMesh_) addScoreMesh_->material->color = Color32{230, 0, 255, textAlpha}.ToColor();
}

}  // namespace sb
