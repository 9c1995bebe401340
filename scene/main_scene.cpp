#include "scene/main_scene.h"

#include "audio/audio_manager.h"
#include "gameplay/camera_move.h"
#include "gameplay/diamond_system.h"
#include "gameplay/player_movement.h"
#include "gameplay/player_script.h"
#include "gameplay/tile_manager.h"
#include "progress/player_data.h"
#include "ui/ui_manger.h"
#include "scene/ads_layout.h"
#include "scene/services_layout.h"
#include "scene/tile_templates.h"
#include "scene/tutorial_layout.h"
#include "scene/ui_layout.h"
#include "scene/world_geometry.h"
#include "engine/assets.h"
#include "engine/audio.h"
#include "engine/camera.h"
#include "engine/collider.h"
#include "engine/game_object.h"
#include "engine/material.h"
#include "engine/math.h"
#include "engine/mesh_renderer.h"
#include "engine/physics_world.h"
#include "engine/rigidbody.h"
#include "engine/scene.h"
#include "engine/transform.h"

namespace sb {

using namespace geometry;

namespace {

void BuildCamera(Scene& s) {
  GameObject* o = s.CreateObject("Main Camera");
  Quat rotation = Quat::Euler(kCameraPitch, kCameraYaw, 0);
  // Aim a little ahead of the ball and to the left of the bisector, where the path tends to run,
  // so the ball sits in the lower third with the path ahead in view.
  Vec3 up = rotation * Vec3::Up(), right = rotation * Vec3::Right();
  Vec3 aim = BallStart() - up * kBallInView.y - right * kBallInView.x;
  o->transform.localRotation = rotation;
  o->transform.localPosition = aim - (rotation * Vec3::Forward()) * kCameraDistance;
  auto* camera = o->AddComponent<Camera>();
  camera->orthographic = true;
  camera->backgroundColor = Color::FromBytes(240, 240, 240, 5);
  camera->nearClip = 1;
  camera->farClip = 300;
  camera->mirrored = true;  // the first heading on the right, the second on the left
  // A landscape window closes in on the ball, so the path fills about as much of it as of a phone
  // and the ball is as large; the ball keeps its place in the lower third.
  camera->maxViewWidth = kLandscapeViewWidth;
  camera->viewFocus = kBallInView;
  auto* move = o->AddComponent<CameraMove>();
  // As wide as the fit at wake makes a tall screen's view, whatever the window turns into later.
  camera->minViewWidth = 2 * move->baseOrthographicSize * move->baseWidth / move->baseHeight;
}

PlayerScript* BuildBall(Scene& s, MaterialPtr tileMaterial) {
  GameObject* o = s.CreateObject("Player");
  o->tag = "Player";
  o->transform.localPosition = BallStart();
  o->transform.localScale = Vec3::One() * (kBallRadius * 2);
  auto* renderer = o->AddComponent<MeshRenderer>();
  renderer->shape = MeshShape::Sphere;
  renderer->material = MakeMaterial(Color::Black());
  o->AddComponent<SphereCollider>()->radius = 0.5f;
  o->AddComponent<Rigidbody>();
  o->AddComponent<PlayerData>();
  auto* player = o->AddComponent<PlayerScript>();
  player->TileMaterial = std::move(tileMaterial);
  player->DiamondBreak = templates::DiamondBreak(templates::DiamondColor());
  player->DiamondSUpBreak = templates::DiamondBreak(templates::SpeedUpColor());
  player->DiamondSSlowBreak = templates::DiamondBreak(templates::SlowDownColor());
  o->AddComponent<PlayerMovement>();
  return player;
}

void BuildPath(Scene& s, MaterialPtr tileMaterial) {
  GameObject* platform = templates::StartPlatform(s, tileMaterial);
  GameObject* o = s.CreateObject("TileManager");
  auto* manager = o->AddComponent<TileManager>();
  manager->tileTemplates = {templates::Tile("LeftTile(Clone)", tileMaterial), templates::Tile("TopTile(Clone)", tileMaterial)};
  manager->startTile = platform;
  manager->currentTile = platform;
}

AudioClipPtr Clip(const char* file) {
  return std::make_shared<AudioClip>(AudioClip{file, Assets::Path(std::string("sounds/") + file).string()});
}

void BuildAudio(Scene& s) {
  GameObject* o = s.CreateObject("AudioManager");
  auto* audio = o->AddComponent<AudioManager>();
  audio->scoreSteps = &PlayerScript::ScoreMultipleOfFifty();
  audio->sounds = {
      {ClipNames::Diamond, Clip("diamond.wav"), 0.8f, 1.0f, nullptr, false},
      {ClipNames::DiamondUpCOLLECT, Clip("speed_up.wav"), 0.8f, 1.0f, nullptr, false},
      {ClipNames::DiamondDownCOLLECT, Clip("slow_down.wav"), 0.8f, 1.0f, nullptr, false},
      {ClipNames::Background, Clip("background.wav"), 0.45f, 1.0f, nullptr, true},
      {ClipNames::Fall, Clip("fall.wav"), 0.9f, 1.0f, nullptr, false},
  };
}

}  // namespace

void BuildMainScene(Scene& s) {
  s.physics().gravity = {0, kGravity, 0};
  MaterialPtr tileMaterial = MakeMaterial(Color::FromBytes(61, 155, 203, 255));
  BuildCamera(s);
  PlayerScript* player = BuildBall(s, tileMaterial);
  BuildTutorial(s, player->gameObject());
  BuildPath(s, tileMaterial);
  s.CreateObject("DiamondSystem")->AddComponent<DiamondSystem>();
  BuildAudio(s);
  UiManger* ui = BuildUserInterface(s);
  BuildAds(s, ui, player->GetComponent<PlayerData>());
  BuildServices(s, ui->mainMenuPanel->transform.parent(), ui);
}

void LoadMainScene(Scene& s) {
  s.RegisterScene(kMainSceneName, BuildMainScene);
  s.LoadSceneNow(kMainSceneName);
}

}  // namespace sb
