// Buying a ball in a real (hidden) window with a prepared save file: the shop opens, an entry is
// bought, the shop closes, and the ball on the platform is drawn in its new colour.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <unistd.h>

#include "engine/camera.h"
#include "engine/screen.h"
#include "engine/ui_canvas.h"
#include "engine/ui_rect_transform.h"
#include "engine/ui_text.h"
#include "frontend/camera_math.h"
#include "frontend/game_window.h"
#include "frontend/renderer.h"
#include "frontend/scene_renderer.h"
#include "frontend/screen_capture.h"
#include "gameplay/camera_move.h"
#include "gameplay/player_script.h"
#include "progress/ball.h"
#include "progress/player_data.h"
#include "scene/game_session.h"
#include "sim/sim_options.h"
#include "tests/frontend/window_fixture.h"
#include "ui/ui_manger.h"
#include "engine/game_object.h"
#include "engine/material.h"
#include "engine/math.h"
#include "engine/transform.h"
#include "engine/ui_button.h"

namespace sb {
namespace {


class WindowShopTest : public test::SessionWindowFixture {
 protected:
  void SetUp() override {
    WindowFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    std::ofstream(folder / "PlayerData.json") << R"({"diamonds": )" << diamonds << R"(, "score": 0, "balls": [],
        "color": {"r": 0, "g": 0, "b": 0, "a": 0}})";
    SessionConfig config;
    config.dataDir = folder;
    config.seed = 5;
    config.wallClockStart = *ParseLocalClock("2026-12-23T10:00:00");
    StartSession(config);
  }
  int diamonds = 5000;
};

// The screen rectangle of a UI object (top-left origin) as the renderer draws it.
Rect OnScreenRect(const GameObject& o, int height) {
  const Transform* t = &o.transform;
  while (t->parent()) t = t->parent();
  float s = t->gameObject().GetComponent<Canvas>()->ScaleFactor();
  Rect r = o.GetComponent<RectTransform>()->CanvasRect();
  return {r.x * s, height - (r.y + r.height) * s, r.width * s, r.height * s};
}

bool Overlap(const Rect& a, const Rect& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

class WindowShopBannerTest : public WindowShopTest {
 protected:
  WindowShopBannerTest() { diamonds = 0; }
};

TEST_F(WindowShopBannerTest, TheRefusalWrapsInsideTheScreenBelowTheTopButtonsAndAboveTheTitle) {
  Frames(3);
  Click(UiManger::Instance()->shopButton);
  Frames(20);
  Click(Named("ShopGrid")->transform.children().front()->gameObject().GetComponent<Button>());
  Frames(30);  // the banner has popped in
  SavePng("sb_window_shop_banner.png");

  UiManger* ui = UiManger::Instance();
  ASSERT_TRUE(ui->errorRoot->activeInHierarchy());
  const Rect banner = OnScreenRect(*ui->errorRoot, height);
  EXPECT_GE(banner.x, 0);
  EXPECT_LE(banner.x + banner.width, float(width));
  EXPECT_FALSE(Overlap(banner, OnScreenRect(*Named("ShopPanel")->Find("Card/Title"), height)));
  EXPECT_FALSE(Overlap(banner, OnScreenRect(*Named("SettingsButton"), height)));

  // Every wrapped line is narrower than the label, and all of them fit in its height.
  const Text& text = *ui->erroText;
  const Rect label = OnScreenRect(text.gameObject(), height);
  const float px = label.height * text.fontSize / text.GetComponent<RectTransform>()->sizeDelta.y;
  const Font& font = renderer.TextFont();
  std::string_view all = text.text;
  int lines = 0;
  for (size_t at = 0; at < all.size(); ++lines) {
    size_t n = font.FitLine(all.substr(at), px, label.width);
    EXPECT_LE(font.Measure(all.substr(at, n), px), label.width);
    at = Font::LineStart(all, at + n);
  }
  EXPECT_GE(lines, 2);
  EXPECT_LE(lines * px * 1.15f, label.height);
}

TEST_F(WindowShopTest, BuyingABallRecoloursTheBallOnScreen) {
  Frames(3);
  Click(UiManger::Instance()->shopButton);
  Frames(20);
  // The first entry with a colour that differs from the ball's black.
  Ball* bought = nullptr;
  for (Transform* entry : Named("ShopGrid")->transform.children()) {
    Ball* ball = entry->gameObject().GetComponentInChildren<Ball>();
    if (ball->ballData->Color().r + ball->ballData->Color().g + ball->ballData->Color().b > 1.0f) {
      bought = ball;
      break;
    }
  }
  ASSERT_NE(bought, nullptr);
  Click(bought->button);
  Frames(5);
  SavePng("sb_window_shop_open.png");
  EXPECT_EQ(bought->priceText->text, "");
  Click(Named("ShopPanel")->Find("Card/CloseButton")->GetComponent<Button>());
  Frames(30);

  PlayerData* data = PlayerData::Instance();
  Color want = bought->ballData->Color();
  EXPECT_EQ(data->Material()->color, want);
  EXPECT_EQ(data->Data().diamonds, 5000 - bought->ballData->Cost());
  std::string saved((std::istreambuf_iterator<char>(std::ifstream(folder / "PlayerData.json").rdbuf())), {});
  EXPECT_NE(saved.find("\"" + bought->ballData->Id() + "\""), std::string::npos);

  // The ball's lower half, below its highlight: the bought colour, shaded.
  Vec2 at = OnScreen(PlayerScript::Instance()->transform().position() + Vec3{0, -0.3f, 0});
  const uint8_t* p = Pixel(at);
  float seen = float(p[0]) + p[1] + p[2], wanted = want.r + want.g + want.b;
  ASSERT_GT(seen, 30.0f) << "the ball is no longer black";
  // Same hue: each channel's share of the brightness matches the ball colour's.
  EXPECT_NEAR(p[0] / seen, want.r / wanted, 0.08f);
  EXPECT_NEAR(p[1] / seen, want.g / wanted, 0.08f);
  EXPECT_NEAR(p[2] / seen, want.b / wanted, 0.08f);
  SavePng("sb_window_shop_after.png");
}

}  // namespace
}  // namespace sb
