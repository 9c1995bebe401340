#pragma once
// A hidden 540x960 game window with its renderer, and a scratch folder, for tests that look at
// drawn frames. Without a display the test skips.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "engine/camera.h"
#include "engine/screen.h"
#include "frontend/camera_math.h"
#include "frontend/game_window.h"
#include "frontend/renderer.h"
#include "gameplay/camera_move.h"

namespace sb::test {

class WindowFixture : public testing::Test {
 protected:
  void SetUp() override {
    if (!GameWindow::DisplayAvailable()) GTEST_SKIP() << "no display (run under xvfb-run)";
    window = std::make_unique<GameWindow>(WindowOptions{.width = 540, .height = 960, .visible = false});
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

  std::unique_ptr<GameWindow> window;
  Renderer renderer;
  std::filesystem::path folder;
  int width = 0, height = 0;
};

}  // namespace sb::test
