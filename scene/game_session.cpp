#include "scene/game_session.h"

#include "platform/engine.h"
#include "scene/main_scene.h"

namespace sb {

GameSession::GameSession(const SessionConfig& config) : loop_(scene_) {
  DataFolders::Configure(config.dataDir, config.cacheDir);
  PlayerPrefs::Open(DataFolders::Data() / "prefs.json");
  Settings::Load(Assets::Path("settings.json"));
  Time::Reset();
  Time::SetWallClockStart(config.wallClockStart.value_or(std::time(nullptr)));
  Random::InitState(config.seed.value_or(static_cast<int32_t>(std::time(nullptr))));
  if (config.clock) Time::Restore(*config.clock);
  if (config.random) Random::SetState(*config.random);
  Input::Clear();
  scene_.SetBeforeLoad(config.beforeLoad);
  LoadMainScene(scene_);
}

GameSession::~GameSession() { PlayerPrefs::Close(); }

void GameSession::Frame(float dt, const InputFrame& input, const std::function<void()>& draw) {
  loop_.Frame(dt, input, draw);
}

Vec2 ScreenPointOf(const GameObject& uiObject) {
  auto* rect = uiObject.GetComponent<RectTransform>();
  const Transform* t = &uiObject.transform;
  while (t->parent()) t = t->parent();
  auto* canvas = t->gameObject().GetComponent<Canvas>();
  if (!rect || !canvas) return {};
  Rect r = rect->CanvasRect();
  return canvas->CanvasToScreen({r.x + r.width / 2, r.y + r.height / 2});
}

}  // namespace sb
