#include "frontend/web/web_app.h"

#include <GLES2/gl2.h>
#include <emscripten/html5.h>

#include <stdlib.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <system_error>
#include <vector>

#include "engine/assets.h"
#include "engine/audio.h"
#include "engine/log.h"
#include "engine/preference_store.h"
#include "engine/screen.h"
#include "engine/settings.h"
#include "engine/time.h"
#include "frontend/web/signing/page_key.h"
#include "frontend/web/web_backends.h"
#include "frontend/window_app.h"
#include "gameplay/player_script.h"
#include "platform/game_services.h"
#include "platform/run_viewer.h"
#include "progress/player_data.h"
#include "audio/sound_synth.h"
#include "replay/replay_format.h"
#include "replay/run_rules.h"
#include "sdk/ads/ad_screen.h"
#include "services/google_auth.h"
#include "services/leaderboard_screen.h"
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
  InstalledRunViewer::Install(nullptr);
  InstalledScreenGrabber::Install(nullptr);
  Audio::SetBackend(nullptr);
  WebBackends::Uninstall();
}

bool WebApp::Start(double nowSeconds) {
  WebBackends::Install();
  if (!canvas_.IsOpen()) return false;
  Assets::SetRoot(kAssetsDir);
  Settings::Load(Assets::Path("settings.json"));
  if (!StartRenderer()) return false;
  canvas_.SetRestoreHandler([this] { StartRenderer(); });
  canvas_.SyncSize(width_, height_);
  Screen::SetSize(static_cast<float>(width_), static_cast<float>(height_));  // the camera fits itself at load
  Screen::SetPixelRatio(canvas_.PixelRatio());
  InstalledScreenGrabber::Install(&grabber_);
  SessionConfig config;
  config.dataDir = kDataDir;
  config.cacheDir = kCacheDir;
  config.interactiveAds = true;  // the player skips or closes each advert, as in the window
  // The player's own settings (the leaderboard server, the name) live in the persisted data folder.
  setenv("XDG_CONFIG_HOME", kConfigDir, 1);
  config.userSettings = true;
  // Played as this installation, as the window plays: each run keyed, recorded and sent.
  config.playerKey = PageKey::PublicKey();
  recorder_.Attach(config);
  recorder_.onRunEnded = [](const Replay& run) { InstalledGameServices::Get().SubmitRun(ReplayFormat::Encode(run)); };
  session_ = std::make_unique<GameSession>(config);
  canvas_.SetVisibilityHandler([this](bool hidden) { OnVisibility(hidden); });
  last_ = nowSeconds;
  return true;
}

bool WebApp::StartRenderer() {
  InstalledRunViewer::Install(nullptr);
  watch_.reset();  // a run being watched is left: its drawing was the lost context's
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
  watch_ = std::make_unique<WatchView>(*renderer_);
  InstalledRunViewer::Install(watch_.get());
  return true;
}

// The wall clock keeps to the device's; each step is recorded with the frame it comes before.
void WebApp::FollowDeviceClock() {
  if (int64_t step = Time::FollowDeviceClock(Time::DeviceMilliseconds()); step != 0) recorder_.NoteWallClockStep(step);
}

// The sounds are made here rather than downloaded (the same bytes, none of the weight), after the
// first frame rather than before it: a browser sounds nothing before the first touch anyway. The
// sources the scene made meanwhile move over, its music playing on.
void WebApp::StartSound() {
  std::error_code ec;
  std::filesystem::create_directories(Assets::Path("sounds"), ec);
  if (ec || !WriteGameSounds(Assets::Path("sounds").string())) Log::Error("Cannot make the sounds: playing silently");
  audio_ = std::make_unique<OpenAlAudio>(OpenAlAudio::Device::Default);
  Audio::SetBackend(audio_.get());
  std::vector<AudioSource*> sources;
  session_->scene().FindObjectsOfType(sources, true);
  for (AudioSource* source : sources) source->MoveToInstalledBackend();
}

void WebApp::OnVisibility(bool hidden) {
  if (hidden == paused_) return;
  paused_ = hidden;
  FollowDeviceClock();  // the tab may have slept for hours
  session_->loop().SetPaused(hidden);
  recorder_.NotePause(hidden);
  WebBackends::FlushIfChanged();  // what the pause hooks saved goes to disk before the tab may be closed
}

void WebApp::Frame(double nowSeconds) {
  if (!session_ || paused_) return;
  // A frame shorter than any display's is no frame the board accepts: its time and its touches
  // wait for the next one, so the run holds only frames a person's screen shows.
  double elapsed = nowSeconds - last_;
  if (elapsed < RunRules::kMinFrameSeconds) return;
  if (framesRun_++ == 1) StartSound();
  WindowFrame frame = canvas_.TakeFrame();
  float dt = std::min(static_cast<float>(elapsed), kMaxFrameSeconds);
  last_ = nowSeconds;
  FollowDeviceClock();
  canvas_.SyncSize(width_, height_);
  Screen::SetSize(static_cast<float>(width_), static_cast<float>(height_));
  Screen::SetPixelRatio(canvas_.PixelRatio());
  if (watch_ && watch_->Active()) {
    // The game waits, neither stepped nor recorded, until the player comes back to the card.
    if (!canvas_.ContextLost()) watch_->Frame(frame.input, dt, width_, height_);
    return;
  }
  recorder_.Frame(*session_, dt, frame.input, [&] {
    if (sceneRenderer_ && !canvas_.ContextLost()) sceneRenderer_->Draw(session_->scene(), width_, height_);
  });
  WebBackends::FlushIfChanged();
}

void WebApp::EndRunInProgress(double nowSeconds) {
  if (!session_) return;
  double elapsed = std::clamp(nowSeconds - last_, static_cast<double>(RunRules::kMinFrameSeconds),
                              static_cast<double>(kMaxFrameSeconds));
  last_ = nowSeconds;
  recorder_.EndRunInProgress(*session_, static_cast<float>(elapsed));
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
    if (ui->retryButton) j["retryButton"] = point(ui->retryButton);
    // An advert's Skip or Close, whichever it shows: where a player answers it.
    if (AdScreen* advert = session_->scene().FindObjectOfType<AdScreen>())
      for (const Button* answer : {advert->skipButton, advert->closeButton})
        if (answer && answer->gameObject().activeInHierarchy()) j["advertAnswer"] = point(answer);
    if (GoogleAuth* auth = Scene::Current().FindObjectOfType<GoogleAuth>(); auth && auth->leaderboardButton)
      j["scoresButton"] = point(auth->leaderboardButton);
    if (LeaderboardScreen* card = Scene::Current().FindObjectOfType<LeaderboardScreen>()) {
      nlohmann::ordered_json rows = nlohmann::ordered_json::array();
      for (const LeaderboardScreen::GlobalRow& row : card->globalRows)
        if (!row.player->text.empty()) rows.push_back(point(row.player->GetComponent<Button>()));
      j["card"] = {{"shown", card->panel->activeInHierarchy()}, {"said", card->playerBestText->text}, {"globalRows", rows}};
    }
  }
  if (const WatchedRun* run = watch_ ? watch_->run() : nullptr)
    j["watching"] = {{"player", watch_->player()}, {"score", run->Score()}, {"finished", run->Finished()}};
  return j.dump();
}

}  // namespace sb
