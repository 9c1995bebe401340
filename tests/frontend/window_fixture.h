#pragma once
// A hidden game window (540x960 unless a test asks for another shape) with its renderer, and a
// scratch folder, for tests that look at drawn frames. Without a display the test skips.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>
#include <unistd.h>

#include "engine/camera.h"
#include "engine/screen.h"
#include "frontend/camera_math.h"
#include "frontend/game_window.h"
#include "frontend/renderer.h"
#include "frontend/scene_renderer.h"
#include "frontend/screen_capture.h"
#include "gameplay/camera_move.h"
#include "scene/game_session.h"
#include "sim/sim_options.h"
#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/math.h"
#include "engine/scene.h"
#include "engine/ui_button.h"

namespace sb::test {

// A window shape a player may have: a phone (540 x 960), a phone held sideways (915 x 412), a
// laptop (1280 x 720) and a desktop (1920 x 1080), for tests that hold each screen to all of them.
struct Shape {
  const char* name;
  int width, height;
};
inline void PrintTo(const Shape& s, std::ostream* out) { *out << s.name; }
inline const std::vector<Shape> kPlayerShapes = {
    {"540x960", 540, 960}, {"915x412", 915, 412}, {"1280x720", 1280, 720}, {"1920x1080", 1920, 1080}};
inline std::string ShapeTestName(const testing::TestParamInfo<Shape>& p) { return "Window" + std::string(p.param.name); }

class WindowFixture : public testing::Test {
 protected:
  void SetUp() override {
    if (!GameWindow::DisplayAvailable()) GTEST_SKIP() << "no display (run under xvfb-run)";
    window = std::make_unique<GameWindow>(WindowOptions{.width = windowWidth, .height = windowHeight, .visible = false});
    ASSERT_TRUE(window->IsOpen());
    ASSERT_TRUE(renderer.Init());
    window->FramebufferSize(width, height);
    Screen::SetSize(float(width), float(height));
    folder = std::filesystem::temp_directory_path() / ("sb_window_" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
  }
  void TearDown() override { std::filesystem::remove_all(folder); }

  // Where the scene's camera draws a point of the world, in pixels from the top-left.
  Vec2 OnScreen(Vec3 world) const {
    Camera* camera = CameraMove::Instance()->GetComponent<Camera>();
    Mat4 vp = CameraMath::ForCamera(*camera, float(width) / float(height));
    return CameraMath::WorldToPixels(vp, world, float(width), float(height));
  }

  int windowWidth = 540, windowHeight = 960;  // set before SetUp for another shape
  std::unique_ptr<GameWindow> window;
  Renderer renderer;
  std::filesystem::path folder;
  int width = 0, height = 0;
};

// The game itself in that window: each frame is drawn and read back, so a test can click through
// it and look at the pixels.
class SessionWindowFixture : public WindowFixture {
 protected:
  void TearDown() override {
    session.reset();
    WindowFixture::TearDown();
  }
  // A launch after earlier ones: a save file holding the balance, and a best score (so no
  // first-run tutorial).
  void WriteReturningPlayer(int diamonds, int best) const {
    std::ofstream(folder / "PlayerData.json") << R"({"diamonds": )" << diamonds
                                              << R"(, "score": 0, "balls": [], "color": {"r": 0, "g": 0, "b": 0, "a": 0}})";
    std::ofstream(folder / "prefs.json") << R"({"ints": {"HighestScore": )" << best << "}}";
  }
  // The game as a player has it in the window (adverts answered by clicks) in the scratch folder,
  // at a fixed seed and a wall-clock second whose draw offers no ad-unit interstitial at first.
  SessionConfig PlayerConfig() const {
    SessionConfig config;
    config.dataDir = folder;
    config.seed = 5;
    config.wallClockStart = *ParseLocalClock("2026-12-23T10:00:01");
    config.interactiveAds = true;
    return config;
  }
  void StartSession(const SessionConfig& config) {
    session = std::make_unique<GameSession>(config);
    sceneRenderer = std::make_unique<SceneRenderer>(renderer);
  }
  void Frame(const InputFrame& input = {}) {
    session->Frame(1.0f / 60, input, [&] {
      sceneRenderer->Draw(session->scene(), width, height);
      ScreenCapture::ReadPixels(width, height, pixels);
    });
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  // Pressed on one frame, released on the next, over the middle of the button.
  void Click(Button* b) {
    ASSERT_NE(b, nullptr);
    Vec2 at = ScreenPointOf(b->gameObject());
    Frame(InputFrame::PressAt(at));
    Frame(InputFrame::ReleaseAt(at));
  }
  GameObject* Named(const char* name) { return session->scene().FindObjectByName(name); }
  const uint8_t* Pixel(Vec2 at) const {
    return &pixels[(static_cast<size_t>(at.y) * width + static_cast<size_t>(at.x)) * 4];
  }
  // The last frame read, as a PNG in the temporary folder.
  void SavePng(const std::string& name) const {
    ScreenCapture::WritePng((std::filesystem::temp_directory_path() / name).string(), width, height, pixels);
  }

  std::unique_ptr<GameSession> session;
  std::unique_ptr<SceneRenderer> sceneRenderer;
  std::vector<uint8_t> pixels;
};

}  // namespace sb::test
