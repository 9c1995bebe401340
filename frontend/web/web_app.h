#pragma once
// The game in a browser page: the canvas's events in, the scene drawn with WebGL, sound through the
// browser's OpenAL, the data folder persisted in IndexedDB. The page calls Frame once per animation frame.
#include <memory>
#include <string>

#include "frontend/gl_screen_grabber.h"
#include "frontend/openal_audio.h"
#include "frontend/renderer.h"
#include "frontend/scene_renderer.h"
#include "frontend/watch_view.h"
#include "frontend/web/web_canvas.h"
#include "replay/replay_recorder.h"
#include "scene/game_session.h"

namespace sb {

class WebApp {
 public:
  // Folders of the page's file system: data is persisted, cache lives in memory.
  static constexpr const char* kDataDir = "/data";
  static constexpr const char* kCacheDir = "/cache";
  // The player's settings file is config/switchback/settings.json in the persisted folder.
  static constexpr const char* kConfigDir = "/data/config";
  static constexpr const char* kAssetsDir = "/assets";
  // The page's own font (printable ASCII only), in place of the desktop's font setting.
  static constexpr const char* kFontFile = "/assets/font.ttf";

  WebApp();
  ~WebApp();
  WebApp(const WebApp&) = delete;
  WebApp& operator=(const WebApp&) = delete;

  // False (logged) when the page cannot run the game: no WebGL, or no font.
  bool Start(double nowSeconds);
  void Frame(double nowSeconds);
  // The page is going away (closed, reloaded, navigated from): a run under way ends as a fall in
  // one more frame, as closing the window ends it, so it is kept and sent like any other.
  void EndRunInProgress(double nowSeconds);
  // Score, best score, state, game clock and pause as JSON, with the Play and Retry buttons' points in CSS pixels, for the page's checks;
  // the leaderboard card's GLOBAL rows and what it says, and the run being watched.
  std::string State() const;

 private:
  bool StartRenderer();
  void StartSound();

  WebCanvas canvas_;
  std::unique_ptr<Renderer> renderer_;
  std::unique_ptr<SceneRenderer> sceneRenderer_;
  // The card's view of a ranked run, drawn by the renderer of the moment.
  std::unique_ptr<WatchView> watch_;
  std::unique_ptr<OpenAlAudio> audio_;
  GlScreenGrabber grabber_;
  // Records each run, keyed to the page's key, for the leaderboard server to play again.
  ReplayRecorder recorder_;
  std::unique_ptr<GameSession> session_;
  void OnVisibility(bool hidden);
  void FollowDeviceClock();

  double last_ = 0;
  int framesRun_ = 0;  // the sound is made at the start of the second
  bool paused_ = false;  // hidden: no frames run until it is shown again
  int width_ = 1, height_ = 1;
};

}  // namespace sb
