#include "frontend/web/web_app.h"

#include <GLES2/gl2.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <system_error>

#include "engine/assets.h"
#include "engine/audio.h"
#include "engine/log.h"
#include "engine/preference_store.h"
#include "engine/screen.h"
#include "engine/settings.h"
#include "engine/time.h"
#include "frontend/web/web_backends.h"
#include "frontend/window_app.h"
#include "gameplay/player_script.h"
#include "progress/player_data.h"
#include "audio/sound_synth.h"
#include "ui/ui_manger.h"
#include "engine/device.h"
#include "engine/game_object.h"
#include "engine/math.h"
#include "engine/scene.h"
#include "engine/ui_button.h"

namespace sb {

WebApp::WebApp() : canvas_("#canvas") {}

WebApp::~WebApp() {
  session_.reset();
  InstalledScreenGrabber::Install(nullptr);
  Audio::SetBackend(nullptr);
  WebBackends::Uninstall();
}

bool WebApp::Start(double nowSeconds) {
  WebBackends::Install();
  if (!canvas_.IsOpen()) return false;
  Assets::SetRoot(kAssetsDir);
  // The sounds are made here rather than downloaded: the same bytes, none of the weight.
  std::error_code ec;
  std::filesystem::create_directories(Assets::Path("sounds"), ec);
  if (ec || !WriteGameSounds(Assets::Path("sounds").string())) Log::Error("Cannot make the sounds: playing silently");
  Settings::Load(Assets::Path("settings.json"));
  if (!StartRenderer()) return false;
  canvas_.SetRestoreHandler([this] { StartRenderer(); });
  audio_ = std::make_unique<OpenAlAudio>(OpenAlAudio::Device::Default);
  Audio::SetBackend(audio_.get());
  canvas_.SyncSize(width_, height_);
  Screen::SetSize(static_cast<float>(width_), static_cast<float>(height_));  // the camera fits itself at load
  InstalledScreenGrabber::Install(&grabber_);
  SessionConfig config;
  config.dataDir = kDataDir;
  config.cacheDir = kCacheDir;
  config.interactiveAds = true;  // the player skips or closes each advert, as in the window
  session_ = std::make_unique<GameSession>(config);
  canvas_.SetVisibilityHandler([this](bool hidden) { OnVisibility(hidden); });
  last_ = nowSeconds;
  return true;
}

bool WebApp::StartRenderer() {
  sceneRenderer_.reset();
  renderer_.reset();  // its GL objects go before new ones take their numbers
  // Deleting the objects of a lost context leaves errors behind; they are not the new renderer's.
  for (int i = 0; i < 32 && glGetError() != GL_NO_ERROR; ++i) {
  }
  renderer_ = std::make_unique<Renderer>();
  if (!renderer_->Init(kFontFile)) {
    Log::Error("The renderer could not start");
    renderer_.reset();
    return false;
  }
  sceneRenderer_ = std::make_unique<SceneRenderer>(*renderer_);
  return true;
}

void WebApp::OnVisibility(bool hidden) {
  if (hidden == paused_) return;
  paused_ = hidden;
  Time::FollowDeviceClock(Time::DeviceMilliseconds());  // the tab may have slept for hours
  session_->loop().SetPaused(hidden);
  WebBackends::FlushIfChanged();  // what the pause hooks saved goes to disk before the tab may be closed
}

void WebApp::Frame(double nowSeconds) {
  if (!session_ || paused_) return;
  WindowFrame frame = canvas_.TakeFrame();
  float dt = std::clamp(static_cast<float>(nowSeconds - last_), 0.0f, kMaxFrameSeconds);
  last_ = nowSeconds;
  Time::FollowDeviceClock(Time::DeviceMilliseconds());
  canvas_.SyncSize(width_, height_);
  Screen::SetSize(static_cast<float>(width_), static_cast<float>(height_));
  session_->Frame(dt, frame.input, [&] {
    if (sceneRenderer_ && !canvas_.ContextLost()) sceneRenderer_->Draw(session_->scene(), width_, height_);
  });
  WebBackends::FlushIfChanged();
}

std::string WebApp::State() const {
  nlohmann::ordered_json j;
  j["started"] = session_ != nullptr;
  if (PlayerScript* p = session_ ? PlayerScript::Instance() : nullptr) {
    j["playState"] = std::string(PlayStateName(p->playState));
    j["isDead"] = p->isDead;
    j["score"] = p->ScoreNum;
  }
  if (session_) {
    j["bestScore"] = PlayerPrefs::GetInt("HighestScore", 0);
    j["clock"] = Time::Clock();
    j["paused"] = paused_;
  }
  if (PlayerData* data = session_ ? PlayerData::Instance() : nullptr) j["balance"] = data->Data().diamonds;
  if (UiManger* ui = session_ ? UiManger::Instance() : nullptr) {
    double ratio = std::max(emscripten_get_device_pixel_ratio(), 1e-3);
    auto point = [&](const Button* b) {
      Vec2 at = ScreenPointOf(b->gameObject());
      return nlohmann::ordered_json{{"x", at.x / ratio}, {"y", at.y / ratio}, {"shown", b->gameObject().activeInHierarchy()}};
    };
    if (ui->playButton) j["playButton"] = point(ui->playButton);
    if (ui->rateUsButton) j["rateButton"] = point(ui->rateUsButton);
  }
  return j.dump();
}

}  // namespace sb
