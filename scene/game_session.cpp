#include "scene/game_session.h"

#include "platform/engine.h"
#include "scene/main_scene.h"
#include "sdk/services/local_services.h"

namespace sb {

GameSession::GameSession(const SessionConfig& config) : loop_(scene_) {
  DataFolders::Configure(config.dataDir, config.cacheDir);
  PlayerPrefs::Open(DataFolders::Data() / "prefs.json");
  Settings::Load(Assets::Path("settings.json"));
  Time::Reset();
  Time::SetWallClockStart(config.wallClockStart.value_or(std::time(nullptr)));
  Random::InitState(config.seed.value_or(static_cast<int32_t>(std::time(nullptr))));
  Input::Clear();
  services_ = std::make_unique<LocalServices>(LocalServicesOptions{DataFolders::Data(), config.openSharedFolder});
  LoadMainScene(scene_);
}

GameSession::~GameSession() {
  scene_.Close();  // components first: they hold on to the services
  services_.reset();
  PlayerPrefs::Close();
}

void GameSession::Frame(float dt, const InputFrame& input, const std::function<void()>& draw) {
  loop_.Frame(dt, input, draw);
  services_->Frame(Time::WallClockSeconds());
}

Vec2 ScreenPointOf(const GameObject& uiObject) {
  auto* rect = uiObject.GetComponent<RectTransform>();
  // The canvas nearest above: a canvas may hang below an object that is not interface.
  auto* canvas = uiObject.GetComponentInParent<Canvas>();
  if (!rect || !canvas) return {};
  Rect r = rect->CanvasRect();
  return canvas->CanvasToScreen({r.x + r.width / 2, r.y + r.height / 2});
}

}  // namespace sb
