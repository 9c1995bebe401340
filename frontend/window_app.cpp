#include "frontend/window_app.h"

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <future>
#include <limits>
#include <memory>
#include <thread>
#include <utility>

#include "engine/assets.h"
#include "engine/audio.h"
#include "engine/data_folders.h"
#include "engine/log.h"
#include "engine/screen.h"
#include "engine/settings.h"
#include "frontend/focus_pause.h"
#include "frontend/frame_timer.h"
#include "frontend/game_window.h"
#include "frontend/gl_screen_grabber.h"
#include "frontend/glfw_clipboard.h"
#include "frontend/openal_audio.h"
#include "frontend/renderer.h"
#include "frontend/scene_renderer.h"
#include "frontend/screen_capture.h"
#include "frontend/watch_view.h"
#include "gameplay/player_script.h"
#include "platform/game_services.h"
#include "platform/run_viewer.h"
#include "platform/share_sheet.h"
#include "replay/replay_format.h"
#include "replay/replay_player.h"
#include "replay/replay_recorder.h"
#include "signing/signing_key.h"
#include "sim/simulator.h"
#include "engine/world.h"
#include "engine/device.h"
#include "engine/scene.h"
#include "engine/time.h"

namespace sb {

namespace {

// Keeps the engine's screen size in step with the window's framebuffer.
void SyncScreen(GameWindow& window, int& width, int& height) {
  window.FramebufferSize(width, height);
  width = std::max(width, 1);
  height = std::max(height, 1);
  Screen::SetSize(static_cast<float>(width), static_cast<float>(height));
}

void FirstFrameDrawn(StartupClock& clock, int frame) {
  if (frame != 0) return;
  clock.Mark("first frame");
  Log::Info("Start-up: " + clock.Summary());
}

// The simulator's options for what the window's command line said.
SimOptions SimOptionsFor(const WindowAppOptions& options) {
  SimOptions sim;
  sim.seed = options.session.seed;
  sim.ads = options.session.adsMode;
  if (options.session.dataDir) sim.dataDir = options.session.dataDir->string();
  if (options.session.cacheDir) sim.cacheDir = options.session.cacheDir->string();
  sim.clock = options.clock;
  sim.play = sim.autoplay = options.autoplay;
  sim.bot = options.bot;
  sim.frames = options.frames;
  return sim;
}

// Ctrl-C or a kill: the loops end as when the window is closed.
volatile std::sig_atomic_t stopSignal = 0;

void OnStopSignal(int signal) { stopSignal = signal; }

// Until the scope ends, SIGINT and SIGTERM ask the window's loop to end instead of killing it.
class StopSignals {
 public:
  StopSignals() {
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, &oldInt_);
    sigaction(SIGTERM, &action, &oldTerm_);
  }
  ~StopSignals() {
    sigaction(SIGINT, &oldInt_, nullptr);
    sigaction(SIGTERM, &oldTerm_, nullptr);
  }
  StopSignals(const StopSignals&) = delete;
  // True once a signal came; says so in the log, once.
  bool Stopped() {
    if (stopSignal == 0) return false;
    if (!logged_) Log::Info(std::string(stopSignal == SIGINT ? "Interrupted" : "Terminated") + ": closing the game as the window would");
    logged_ = true;
    return true;
  }

 private:
  struct sigaction oldInt_ {}, oldTerm_ {};
  bool logged_ = false;
};

// --autoplay or --bot without --screenshot: the bot plays in the window, run after run, at 60 frames a second.
int Demo(const WindowAppOptions& options, GameWindow& window, Renderer& renderer, StartupClock& clock,
         StopSignals& signals) {
  SimOptions sim = SimOptionsFor(options);
  sim.frames = std::numeric_limits<int64_t>::max();
  sim.retry = true;
  int width = 0, height = 0;
  SyncScreen(window, width, height);
  sim.width = width;
  sim.height = height;
  Simulator simulator(sim, &World::Current());
  SceneRenderer sceneRenderer(renderer);
  clock.Mark("scene");
  double start = GameWindow::Now(), due = 0;
  for (int i = 0; !window.ShouldClose() && !signals.Stopped() && !simulator.Finished(); ++i) {
    window.PollEvents();
    double wait = due - (GameWindow::Now() - start);
    if (wait > 0) std::this_thread::sleep_for(std::chrono::duration<double>(wait));
    due += sim.dt;
    SyncScreen(window, width, height);
    simulator.Step([&] { sceneRenderer.Draw(simulator.session().scene(), width, height); });
    window.SwapBuffers();
    FirstFrameDrawn(clock, i);
  }
  return 0;
}

int Screenshot(const WindowAppOptions& options, GameWindow& window, Renderer& renderer, StartupClock& clock,
               StopSignals& signals) {
  SimOptions sim = SimOptionsFor(options);
  if (options.tapsFile) {
    std::string error;
    if (!ReadTaps(*options.tapsFile, sim.taps, error)) {
      std::fprintf(stderr, "switchback: %s\n", error.c_str());
      return 2;
    }
    sim.play = TapsPressPlay(sim.taps);
  }
  int width = 0, height = 0;
  SyncScreen(window, width, height);
  sim.width = width;  // the simulator's screen is the window's
  sim.height = height;
  Simulator simulator(sim, &World::Current());  // the window's World, where the screen follows the window
  SceneRenderer sceneRenderer(renderer);
  clock.Mark("scene");
  for (int i = 0; i < options.frames; ++i) {
    if (signals.Stopped()) return 1;  // no picture of a run cut short
    window.PollEvents();
    SyncScreen(window, width, height);
    simulator.Step([&] { sceneRenderer.Draw(simulator.session().scene(), width, height); });
    FirstFrameDrawn(clock, i);
  }
  bool ok = ScreenCapture::SavePng(*options.screenshot, width, height);
  window.SwapBuffers();
  if (!ok) return 1;
  std::printf("%s\n", simulator.Summary().c_str());
  return 0;
}

int Play(const WindowAppOptions& options, GameWindow& window, Renderer& renderer, OpenAlAudio* audio,
         StartupClock& clock, StopSignals& signals) {
  int width = 0, height = 0;
  SyncScreen(window, width, height);
  ReplayRecorder recorder;
  SessionConfig config = options.session;
  config.interactiveAds = true;  // the player skips or closes each advert
  config.userSettings = true;
  config.openSharedFolder = true;
  // Played as this installation: its runs are keyed to the key the run poster signs them with.
  DataFolders::Configure(config.dataDir, config.cacheDir);
  config.playerKey = SigningKey::PlayerKey(DataFolders::Data());
  recorder.Attach(config);
  GameSession session(config);
  // Each run the player finishes goes to the shared leaderboard, where one is set.
  recorder.onRunEnded = [](const Replay& run) { InstalledGameServices::Get().SubmitRun(ReplayFormat::Encode(run)); };
  SceneRenderer sceneRenderer(renderer);
  FocusPause away(session, audio, &recorder);
  WatchView watch(renderer);
  ScopedInstall<InstalledRunViewer, WatchView> watchInstalled(watch);
  // A focus change while a run is watched, for the game when it goes on.
  bool focusChangedWhileWatching = false, pausedWhileWatching = false;
  clock.Mark("scene");
  FrameTimer timer(GameWindow::Now());
  for (int frameNo = 0; !window.ShouldClose() && !signals.Stopped(); ++frameNo) {
    // A frame quicker than the game takes (the first one after the load, say) waits its turn.
    if (double wait = timer.WaitBefore(GameWindow::Now()); wait > 0)
      std::this_thread::sleep_for(std::chrono::duration<double>(wait));
    WindowFrame frame = window.PollEvents();
    float dt = timer.Take(GameWindow::Now());
    SyncScreen(window, width, height);
    if (watch.Active()) {
      // The game waits; a focus change meanwhile reaches it when it goes on.
      if (frame.pauseChanged) {
        focusChangedWhileWatching = true;
        pausedWhileWatching = frame.paused;
      }
      watch.Frame(frame.input, dt, width, height);
      window.SwapBuffers();
      continue;
    }
    if (std::exchange(focusChangedWhileWatching, false)) {
      frame.pauseChanged = true;
      frame.paused = pausedWhileWatching;
    }
    away.Frame(frame, dt, [&] { sceneRenderer.Draw(session.scene(), width, height); });
    window.SwapBuffers();
    FirstFrameDrawn(clock, frameNo);
  }
  // The frame that ends a run under way as a fall, as its recording will re-play it.
  if (double wait = timer.WaitBefore(GameWindow::Now()); wait > 0)
    std::this_thread::sleep_for(std::chrono::duration<double>(wait));
  recorder.EndRunInProgress(session, timer.Take(GameWindow::Now()));
  return 0;
}

// Each recorded frame waits for its time to come; the screen keeps the recorded size for the scene.
// With a screenshot file the frames run as fast as they can and the last one is saved.
// A watched run's caption, along the top: whose run it is and the score as it counts up.
void DrawWatchCaption(Renderer& renderer, const std::string& player, int width, int height) {
  PlayerScript* p = PlayerScript::Instance();
  std::string text = "WATCHING " + player + "   " + std::to_string(p ? p->ScoreNum : 0);
  float size = std::max(24.0f, std::min(width, height) * 0.045f);
  renderer.DrawTextWithHalo(text, static_cast<float>(width) / 2, size * 1.4f, size, Color::White(), TextAlign::Center);
}

int PlayReplay(const WindowAppOptions& options, GameWindow& window, Renderer& renderer, StopSignals& signals) {
  ReplayPlayer player(*options.replay);
  SceneRenderer sceneRenderer(renderer);
  bool firstFrame = true;
  double start = GameWindow::Now(), due = 0;
  int width = 1, height = 1;
  while (!window.ShouldClose() && !signals.Stopped() && !player.Finished()) {
    window.PollEvents();
    double wait = due - (GameWindow::Now() - start);
    if (wait > 0 && !options.screenshot) std::this_thread::sleep_for(std::chrono::duration<double>(wait));
    due += player.NextFrameTime();
    window.FramebufferSize(width, height);
    width = std::max(width, 1);
    height = std::max(height, 1);
    player.Step([&] {
      if (options.watchedPlayer.empty()) return sceneRenderer.Draw(player.session().scene(), width, height);
      sceneRenderer.Draw(player.session().scene(), width, height,
                         [&] { DrawWatchCaption(renderer, options.watchedPlayer, width, height); });
    });
    if (firstFrame && !options.watchedPlayer.empty())
      Log::Info("watching " + options.watchedPlayer + ": first frame " +
                std::to_string(static_cast<int>(std::chrono::duration<double, std::milli>(
                                                     std::chrono::steady_clock::now() - options.watchAskedAt)
                                                     .count())) +
                " ms after the run was asked for");
    firstFrame = false;
    if (player.Finished() && options.screenshot && !ScreenCapture::SavePng(*options.screenshot, width, height))
      return 1;
    window.SwapBuffers();
  }
  std::printf("%s\n", player.Summary().c_str());
  return 0;
}

}  // namespace

int RunWindowApp(const WindowAppOptions& options) {
  StartupClock clock;
  // Heard from the first moment: Ctrl-C or a kill while the window comes up ends the game as a close does.
  StopSignals signals;
  if (!GameWindow::DisplayAvailable()) {
    std::fprintf(stderr, "switchback: no display found; run `switchback sim` to play headless\n");
    return 1;
  }
  clock.Mark("display");
  Settings::Load(Assets::Path("settings.json"));
  Settings::LoadUserFile();  // the font may be the user's
  // Baking the font needs no GL: it goes on while the window and its context come up.
  std::future<Font> baking = std::async(std::launch::async, [path = Settings::Get("fontPath")] {
    Font font;
    font.Load(path);
    return font;
  });
  WindowOptions windowOptions;
  windowOptions.width = options.replay ? static_cast<int>(options.replay->screenWidth) : options.width;
  windowOptions.height = options.replay ? static_cast<int>(options.replay->screenHeight) : options.height;
  windowOptions.visible = !options.screenshot;
  GameWindow window(windowOptions);
  if (!window.IsOpen()) {
    std::fprintf(stderr, "switchback: the window could not be opened; run `switchback sim` to play headless\n");
    return 1;
  }
  clock.Mark("window");
  Renderer renderer;
  if (!renderer.Init([&] { return baking.get(); }, Renderer::kDefaultSamples, &clock)) {
    std::fprintf(stderr, "switchback: the renderer could not start\n");
    return 1;
  }
  int width = 0, height = 0;
  window.FramebufferSize(width, height);
  renderer.WarmUp(width, height);
  clock.Mark("warm-up");
  // Screenshots are silent; play opens the sound device (or carries on silently without one).
  std::unique_ptr<OpenAlAudio> audio =
      std::make_unique<OpenAlAudio>(options.screenshot ? OpenAlAudio::Device::None : OpenAlAudio::Device::Default);
  Audio::SetBackend(audio.get());
  GlfwClipboard clipboard;
  GlScreenGrabber grabber;
  ScopedInstall<InstalledClipboard, GlfwClipboard> clipboardInstalled(clipboard);
  ScopedInstall<InstalledScreenGrabber, GlScreenGrabber> grabberInstalled(grabber);
  clock.Mark("sound");
  int status = options.replay       ? PlayReplay(options, window, renderer, signals)
               : options.screenshot ? Screenshot(options, window, renderer, clock, signals)
               : options.autoplay   ? Demo(options, window, renderer, clock, signals)
                                    : Play(options, window, renderer, audio.get(), clock, signals);
  Audio::SetBackend(nullptr);
  return status;
}

}  // namespace sb
