#include "tests/support/game_fixture.h"

#include <algorithm>

#include "engine/data_folders.h"
#include "engine/screen.h"
#include "engine/time.h"
#include "gameplay/camera_move.h"
#include "gameplay/player_script.h"
#include "gameplay/tile_manager.h"
#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/math.h"
#include "engine/scene.h"
#include "engine/transform.h"
#include "engine/ui_button.h"
#include "progress/player_data.h"
#include "ui/tutorial.h"
#include "ui/ui_manger.h"

namespace sb::test {

GameFixture::GameFixture() { std::filesystem::create_directories(dataDir); }

GameFixture::~GameFixture() { session.reset(); }

void GameFixture::WriteSaveFile(const std::string& json) const { TempFolder::WriteText(SaveFile(), json); }

void GameFixture::WriteBestScore(int best) const {
  TempFolder::WriteText(PrefsFile(), "{\"ints\": {\"HighestScore\": " + std::to_string(best) + "}}");
}

void GameFixture::StartSession() {
  // The fields below are read once: changing the seed, folder or clock after this point has no
  // effect on the running session.
  if (session) return;
  SessionConfig config;
  config.dataDir = DataDir();
  config.seed = seed;
  config.simulatedAds = simulatedAds;
  config.wallClockStart = wallClock;
  session = std::make_unique<GameSession>(config);
  SwitchOffTutorial();
}

void GameFixture::SwitchOffTutorial() {
  if (!switchOffTutorial) return;
  if (Tutorial* tutorial = session->scene().FindObjectOfType<Tutorial>()) tutorial->gameObject().SetActive(false);
}

GameSession& GameFixture::Session() {
  StartSession();
  return *session;
}

void GameFixture::RunFrame(const InputFrame& input) {
  // Read before the frame, because the frame may reload the scene and bring back a tutorial that
  // is switched on.
  int load = Session().scene().loadCount();
  session->Frame(dt, input);
  if (session->scene().loadCount() != load) SwitchOffTutorial();
}

void GameFixture::RunFrames(int count) {
  for (int i = 0; i < count; ++i) RunFrame();
}

void GameFixture::Tap() {
  InputFrame input;
  input.keyTap = true;
  RunFrame(input);
}

void GameFixture::TapOpenScreen() {
  // Between the game-over panel's doubling offers and below its figures; above the menu's Play.
  Vec2 at{Screen::Width() / 2, Screen::Height() * 0.573f};
  RunFrame(InputFrame::PressAt(at));
  RunFrame(InputFrame::ReleaseAt(at));
}

void GameFixture::ClickButton(Button* button) {
  // A failed assertion returns from this helper only; the calling test carries on.
  ASSERT_NE(button, nullptr);
  // Worked out once, so the release lands where the press did even if the button moves or scales
  // in between.
  Vec2 at = ScreenPointOf(button->gameObject());
  RunFrame(InputFrame::PressAt(at));
  RunFrame(InputFrame::ReleaseAt(at));
}

void GameFixture::PressPlay() {
  // Ui() is evaluated before ClickButton could start the session, so it has to be started here.
  StartSession();
  ClickButton(Ui()->playButton);
}

bool GameFixture::AutoplayUntil(const std::function<bool()>& done, int maxFrames) {
  for (int i = 0; i < maxFrames; ++i) {
    InputFrame input;
    // The bot decides from the state the last frame left, and done() is asked after the new frame;
    // with maxFrames 0 it is not asked at all.
    input.keyTap = autopilot.WantsTap();
    RunFrame(input);
    if (done()) return true;
  }
  return false;
}

bool GameFixture::RunUntilDead(int maxFrames) {
  // Player() is read before the first frame, so the session must already be running. A player
  // already dead gives true without a frame.
  for (int i = 0; i < maxFrames && !Player()->isDead; ++i) RunFrame();
  return Player()->isDead;
}

PlayerScript* GameFixture::Player() { return PlayerScript::Instance(); }
TileManager* GameFixture::Tiles() { return TileManager::Instance(); }
UiManger* GameFixture::Ui() { return UiManger::Instance(); }
CameraMove* GameFixture::Camera() { return CameraMove::Instance(); }
PlayerData* GameFixture::Progress() { return PlayerData::Instance(); }

std::vector<GameObject*> GameFixture::ObjectsNamed(std::string_view name, bool activeOnly) {
  std::vector<GameObject*> found;
  for (const auto& o : Session().scene().objects())
    if (o->name == name && !o->destroyRequested() && (!activeOnly || o->activeSelf())) found.push_back(o.get());
  return found;
}

std::vector<GameObject*> GameFixture::PathTiles() {
  std::vector<GameObject*> tiles = ObjectsNamed("LeftTile", true);
  std::vector<GameObject*> top = ObjectsNamed("TopTile", true);
  tiles.insert(tiles.end(), top.begin(), top.end());
  // A step to the left lowers x and a step ahead raises z, so z - x grows along the path: (0, 0),
  // then (-3, 0), then (-3, 3) give 0, 3 and 6.
  auto along = [](GameObject* t) {
    Vec3 p = t->transform.position();
    return p.z - p.x;
  };
  std::sort(tiles.begin(), tiles.end(), [&](GameObject* a, GameObject* b) { return along(a) < along(b); });
  return tiles;
}

}  // namespace sb::test
