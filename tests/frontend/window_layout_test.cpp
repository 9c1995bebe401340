// The run's layout on screens of both orientations: a bot plays three seconds, and the frame is
// looked at as a player would (how much of it the path fills, how large the ball is, whether the
// score is on screen). Needs a display (xvfb-run); without one the test skips.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "engine/camera.h"
#include "engine/screen.h"
#include "engine/world.h"
#include "engine/ui_canvas.h"
#include "engine/ui_rect_transform.h"
#include "frontend/camera_math.h"
#include "frontend/game_window.h"
#include "frontend/renderer.h"
#include "frontend/scene_renderer.h"
#include "frontend/screen_capture.h"
#include "gameplay/camera_move.h"
#include "gameplay/player_script.h"
#include "scene/world_geometry.h"
#include "sim/simulator.h"
#include "ui/ui_manger.h"
#include "engine/game_object.h"
#include "engine/math.h"
#include "engine/scene.h"
#include "engine/transform.h"

namespace sb {
namespace {

struct ScreenSize {
  int width, height;
};

void PrintTo(const ScreenSize& s, std::ostream* os) { *os << s.width << "x" << s.height; }

class WindowLayoutTest : public testing::TestWithParam<ScreenSize> {
 protected:
  void SetUp() override {
    if (!GameWindow::DisplayAvailable()) GTEST_SKIP() << "no display (run under xvfb-run)";
    // Large enough for every size drawn; each frame uses its lower-left corner.
    window = std::make_unique<GameWindow>(WindowOptions{.width = 1920, .height = 1080, .visible = false});
    ASSERT_TRUE(window->IsOpen());
    ASSERT_TRUE(renderer.Init());
    folder = std::filesystem::temp_directory_path() / ("sb_layout_" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
  }
  void TearDown() override {
    sim.reset();
    std::filesystem::remove_all(folder);
  }

  void StartBot(ScreenSize size) {
    Resize(size);
    SimOptions options{};
    options.seed = 11;
    options.width = size.width;  // the window's size, which the simulator's game starts with
    options.height = size.height;
    options.clock = std::string("2026-12-23T10:00:00");
    options.play = options.autoplay = true;
    options.dataDir = (folder / "data").string();
    sim = std::make_unique<Simulator>(options, &World::Current());  // the test sets the screen in its World
    sceneRenderer = std::make_unique<SceneRenderer>(renderer);
  }
  void Resize(ScreenSize size) {
    current = size;
    Screen::SetSize(float(size.width), float(size.height));
  }
  void Play(int frames) {
    for (int i = 0; i < frames; ++i)
      sim->Step([&] {
        sceneRenderer->Draw(sim->session().scene(), current.width, current.height);
        if (i == frames - 1) {
          ASSERT_TRUE(ScreenCapture::ReadPixels(current.width, current.height, rgba));
        }
      });
  }
  const uint8_t* At(int x, int y) const { return &rgba[(static_cast<size_t>(y) * current.width + x) * 4]; }
  template <class F>
  int Count(int x0, int y0, int x1, int y1, F&& test) const {
    int n = 0;
    for (int y = std::max(0, y0); y < std::min(current.height, y1); ++y)
      for (int x = std::max(0, x0); x < std::min(current.width, x1); ++x) n += test(At(x, y));
    return n;
  }
  Vec2 OnScreen(Vec3 world) const {
    const Camera* camera = CameraMove::Instance()->GetComponent<Camera>();
    Mat4 vp = CameraMath::ForCamera(*camera, float(current.width) / float(current.height));
    return CameraMath::WorldToPixels(vp, world, float(current.width), float(current.height));
  }
  // The screen rectangle (top-left origin) of a UI object.
  Rect OnScreenRect(const GameObject& o) const {
    const Transform* t = &o.transform;
    while (t->parent()) t = t->parent();
    const float s = t->gameObject().GetComponent<Canvas>()->ScaleFactor();
    const Rect r = o.GetComponent<RectTransform>()->CanvasRect();
    return {r.x * s, current.height - (r.y + r.height) * s, r.width * s, r.height * s};
  }

  // What a player sees of the run now.
  void ExpectAGoodView(const char* when) {
    SCOPED_TRACE(when);
    PlayerScript* player = PlayerScript::Instance();
    ASSERT_FALSE(player->isDead);
    const int w = current.width, h = current.height;

    // The path, in the shades of the shared tile colour, fills a good share of the frame.
    const Color tile = player->TileMaterial->color;
    auto tileShade = [&](const uint8_t* p) {
      float scale = p[2] / (tile.b * 255.0f);
      return scale > 0.4f && scale < 1.3f && std::abs(p[0] - tile.r * 255 * scale) < 25 &&
             std::abs(p[1] - tile.g * 255 * scale) < 25;
    };
    EXPECT_GE(Count(0, 0, w, h, tileShade), w * h / 5);

    // The ball is on screen, and about as large against the screen's short side as on a phone.
    const Vec3 centre = player->transform().position();
    const Vec2 ball = OnScreen(centre);
    EXPECT_TRUE(ball.x > 0 && ball.x < w && ball.y > h * 0.3f && ball.y < h) << ball.x << ", " << ball.y;
    const Vec3 right = CameraMove::Instance()->transform().rotation() * Vec3::Right();
    const Vec2 edge = OnScreen(centre + right * geometry::kBallRadius) - ball;
    const float diameter = 2 * std::hypot(edge.x, edge.y);
    EXPECT_GE(diameter / float(std::min(w, h)), 0.035f) << diameter << " pixels";

    // The score and the balance label lie wholly on screen, and the score is drawn.
    UiManger* ui = UiManger::Instance();
    for (GameObject* o : {&ui->ScoreLabel->gameObject(), &ui->HighLabel->gameObject()}) {
      const Rect r = OnScreenRect(*o);
      EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.x + r.width <= w && r.y + r.height <= h) << o->name;
    }
    const Rect score = OnScreenRect(ui->ScoreLabel->gameObject());
    auto isInk = [](const uint8_t* p) { return p[0] < 110 && p[1] < 110 && p[2] < 120 && std::abs(p[0] - p[2]) < 30; };
    EXPECT_GT(Count(int(score.x), int(score.y), int(score.x + score.width), int(score.y + score.height), isInk), 100);
  }

  std::unique_ptr<GameWindow> window;
  Renderer renderer;
  std::filesystem::path folder;
  std::unique_ptr<Simulator> sim;
  std::unique_ptr<SceneRenderer> sceneRenderer;
  ScreenSize current{};
  std::vector<uint8_t> rgba;
};

TEST_P(WindowLayoutTest, ThePathFillsTheFrameAndTheHudStaysOnScreen) {
  StartBot(GetParam());
  Play(180);
  const std::string name = "sb_layout_" + std::to_string(current.width) + "x" + std::to_string(current.height) + ".png";
  ScreenCapture::WritePng((std::filesystem::temp_directory_path() / name).string(), current.width, current.height, rgba);
  ExpectAGoodView("three seconds in");
}

INSTANTIATE_TEST_SUITE_P(Screens, WindowLayoutTest,
                         testing::Values(ScreenSize{1280, 720}, ScreenSize{1920, 1080}, ScreenSize{540, 960}),
                         [](const auto& c) { return std::to_string(c.param.width) + "x" + std::to_string(c.param.height); });

class WindowResizeTest : public WindowLayoutTest {};

TEST_F(WindowResizeTest, TurningTheScreenMidRunKeepsAGoodView) {
  StartBot({540, 960});
  Play(120);
  ExpectAGoodView("portrait");
  Resize({1280, 720});
  Play(60);
  ExpectAGoodView("turned to landscape");
  Resize({432, 960});
  Play(60);
  ExpectAGoodView("and to a tall phone's shape");
}

}  // namespace
}  // namespace sb
