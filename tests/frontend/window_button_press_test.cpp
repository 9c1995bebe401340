// Pointer events as the window's callbacks deliver them, in a real (hidden) window: a click on
// Play starts the run and is not also a tap; a click on open screen is the game's tap.
#include <gtest/gtest.h>

#include <memory>

#include "frontend/input_collector.h"
#include "frontend/scene_renderer.h"
#include "gameplay/player_script.h"
#include "scene/game_session.h"
#include "tests/frontend/window_fixture.h"
#include "ui/tutorial.h"
#include "ui/ui_manger.h"
#include "engine/game_object.h"
#include "engine/math.h"
#include "engine/scene.h"

namespace sb {
namespace {

class WindowButtonPressTest : public test::WindowFixture {
 protected:
  void SetUp() override {
    WindowFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    SessionConfig config;
    config.dataDir = folder;
    config.seed = 3;
    session = std::make_unique<GameSession>(config);
    sceneRenderer = std::make_unique<SceneRenderer>(renderer);
    Frame();
  }
  void TearDown() override {
    session.reset();
    WindowFixture::TearDown();
  }

  void Frame() {
    session->Frame(1.0f / 60, input.Frame().input, [&] { sceneRenderer->Draw(session->scene(), width, height); });
    input.BeginFrame();
  }
  // Down and up within one frame, as a quick click arrives.
  void QuickClickAt(Vec2 pixel) {
    input.OnCursor(pixel.x, pixel.y, 1, 1);
    input.OnPrimaryButton(true);
    input.OnPrimaryButton(false);
    Frame();
  }

  InputCollector input;
  std::unique_ptr<GameSession> session;
  std::unique_ptr<SceneRenderer> sceneRenderer;
};

TEST_F(WindowButtonPressTest, ClickOnPlayStartsTheRunWithoutATapAndOpenScreenTaps) {
  PlayerScript* player = PlayerScript::Instance();
  Tutorial* tutorial = session->scene().FindObjectOfType<Tutorial>(true);

  QuickClickAt(ScreenPointOf(UiManger::Instance()->playButton->gameObject()));
  Frame();
  EXPECT_EQ(player->GetPlayState(), PlayState::NORMAL);
  EXPECT_EQ(player->ScoreNum, 0) << "the press was Play's";
  EXPECT_EQ(tutorial->tutorialState, TutorialState::FORWARD) << "the first prompt waits for a tap";

  QuickClickAt({width / 2.0f, height * 0.3f});  // open sky above the path
  EXPECT_EQ(player->ScoreNum, 1);
  EXPECT_EQ(tutorial->tutorialState, TutorialState::RIGHT);
}

}  // namespace
}  // namespace sb
