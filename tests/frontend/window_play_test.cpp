// The game in a real (hidden) window: press play, let the bot play three seconds, and look at
// the frame as a person would. Needs a display (xvfb-run); without one the test skips.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <unistd.h>

#include "engine/camera.h"
#include "engine/screen.h"
#include "engine/ui_canvas.h"
#include "engine/ui_rect_transform.h"
#include "frontend/camera_math.h"
#include "frontend/game_window.h"
#include "frontend/renderer.h"
#include "frontend/scene_renderer.h"
#include "frontend/screen_capture.h"
#include "gameplay/camera_move.h"
#include "gameplay/player_script.h"
#include "sim/simulator.h"
#include "tests/frontend/window_fixture.h"
#include "ui/ui_manger.h"
#include "engine/world.h"

namespace sb {
namespace {

namespace fs = std::filesystem;

struct Frame {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;
  const uint8_t* At(int x, int y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
  // Pixels of a screen rectangle (top-left origin) that pass a test.
  template <class F>
  int Count(int x0, int y0, int x1, int y1, F&& test) const {
    int n = 0;
    for (int y = std::max(0, y0); y < std::min(height, y1); ++y)
      for (int x = std::max(0, x0); x < std::min(width, x1); ++x) n += test(At(x, y));
    return n;
  }
};

bool IsInk(const uint8_t* p) { return p[0] < 110 && p[1] < 110 && p[2] < 120 && std::abs(p[0] - p[2]) < 30; }
bool IsBallBlack(const uint8_t* p) { return p[0] < 40 && p[1] < 40 && p[2] < 40; }
bool IsWarmButton(const uint8_t* p) { return p[0] > 200 && p[1] > 90 && p[1] < 150 && p[2] < 120; }

class WindowPlayTest : public test::WindowFixture {};

// The screen rectangle of a UI object, top-left origin.
void ScreenRect(const GameObject& o, int height, int& x0, int& y0, int& x1, int& y1) {
  const Transform* t = &o.transform;
  while (t->parent()) t = t->parent();
  float s = t->gameObject().GetComponent<Canvas>()->ScaleFactor();
  Rect r = o.GetComponent<RectTransform>()->CanvasRect();
  x0 = int(r.x * s), x1 = int((r.x + r.width) * s);
  y0 = int(height - (r.y + r.height) * s), y1 = int(height - r.y * s);
}

TEST_F(WindowPlayTest, ABotRunShowsThePathTheBallAndTheScoreWithTheMenuGone) {
  SimOptions options{};
  options.seed = 11;
  options.clock = std::string("2026-12-23T10:00:00");
  options.play = options.autoplay = true;
  options.dataDir = (folder / "data").string();
  Simulator sim(options, &World::Current());  // the test's World holds the window's screen size
  SceneRenderer sceneRenderer(renderer);
  Frame frame{width, height, {}};
  for (int i = 0; i < 180; ++i)
    sim.Step([&] {
      sceneRenderer.Draw(sim.session().scene(), width, height);
      if (i == 179) {
        ASSERT_TRUE(ScreenCapture::ReadPixels(width, height, frame.rgba));
      }
    });
  ScreenCapture::WritePng((folder / "run.png").string(), width, height, frame.rgba);

  PlayerScript* player = PlayerScript::Instance();
  ASSERT_FALSE(player->isDead);
  ASSERT_GT(player->ScoreNum, 2);

  // The path, in the shades of the shared tile colour: bluish pixels cover a good part of the view.
  Color tile = player->TileMaterial->color;
  auto tileShade = [&](const uint8_t* p) {
    float scale = p[2] / (tile.b * 255.0f);
    return scale > 0.4f && scale < 1.3f && std::abs(p[0] - tile.r * 255 * scale) < 25 &&
           std::abs(p[1] - tile.g * 255 * scale) < 25;
  };
  EXPECT_GT(frame.Count(0, 0, width, height, tileShade), width * height / 10);

  // The ball, glossy black where the camera projects it: mostly black, with a bright highlight.
  Vec2 ball = OnScreen(player->transform().position());
  EXPECT_GT(frame.Count(int(ball.x) - 4, int(ball.y) - 4, int(ball.x) + 5, int(ball.y) + 5, IsBallBlack), 45);
  auto isHighlight = [](const uint8_t* p) { return p[0] > 150 && p[1] > 150 && p[2] > 150; };
  EXPECT_GT(frame.Count(int(ball.x) - 4, int(ball.y) - 4, int(ball.x) + 5, int(ball.y) + 5, isHighlight), 0);

  // The score, drawn in ink inside the HUD's score label.
  UiManger* ui = UiManger::Instance();
  int x0, y0, x1, y1;
  ScreenRect(ui->ScoreLabel->gameObject(), height, x0, y0, x1, y1);
  EXPECT_GT(frame.Count(x0, y0, x1, y1, IsInk), 100);

  // The main menu is gone: none of its orange buttons remain.
  ScreenRect(ui->shopButton->gameObject(), height, x0, y0, x1, y1);
  EXPECT_FALSE(ui->mainMenuPanel->activeSelf());
  EXPECT_EQ(frame.Count(x0, y0, x1, y1, IsWarmButton), 0);
}

}  // namespace
}  // namespace sb
