#pragma once
// The game running in the hidden test window: a session drawn every frame, the pixels of the last
// frame read back, and clicks on buttons where they are drawn.
#include <memory>
#include <vector>

#include "frontend/scene_renderer.h"
#include "frontend/screen_capture.h"
#include "scene/game_session.h"
#include "tests/frontend/window_fixture.h"

namespace sb::test {

class GameWindowFixture : public WindowFixture {
 protected:
  void StartGame(const SessionConfig& config) {
    session = std::make_unique<GameSession>(config);
    sceneRenderer = std::make_unique<SceneRenderer>(renderer);
  }
  void TearDown() override {
    session.reset();
    WindowFixture::TearDown();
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
  void Click(Button* b) {
    Vec2 at = ScreenPointOf(b->gameObject());
    Frame(InputFrame::PressAt(at));
    Frame(InputFrame::ReleaseAt(at));
  }
  GameObject* Named(const char* name) { return session->scene().FindObjectByName(name); }
  const uint8_t* Pixel(Vec2 at) const {
    return &pixels[(static_cast<size_t>(at.y) * width + static_cast<size_t>(at.x)) * 4];
  }

  std::unique_ptr<GameSession> session;
  std::unique_ptr<SceneRenderer> sceneRenderer;
  std::vector<uint8_t> pixels;
};

}  // namespace sb::test
