// Every text each screen draws is readable at every window shape a player may have, from a phone
// (540 x 960) and a phone held sideways (915 x 412) to a desktop (1920 x 1080): no line under
// 12 pixels, none spilling out of its label's box or its button, and no two labels of one panel
// drawn over each other. SWITCHBACK_SCREENSHOTS=DIR also keeps a picture of each screen there.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <algorithm>
#include <fstream>
#include <optional>
#include <iostream>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/game_object.h"
#include "engine/scene.h"
#include "engine/screen.h"
#include "engine/transform.h"
#include "engine/ui_button.h"
#include "engine/ui_canvas.h"
#include "engine/ui_image.h"
#include "engine/ui_rect_transform.h"
#include "engine/ui_text.h"
#include "frontend/scene_renderer.h"
#include "frontend/screen_capture.h"
#include "gameplay/player_script.h"
#include "platform/run_viewer.h"
#include "services/leaderboard_screen.h"
#include "sdk/ads/ad_screen.h"
#include "sim/sim_options.h"
#include "tests/frontend/window_fixture.h"
#include "ui/ui_manger.h"

namespace sb {
namespace {

using test::Shape;

// The window's view, as far as the card asks: runs can be watched and this machine's best is kept,
// so the card shows its hint that a row can be tapped.
class KeepingViewer final : public RunViewer {
 public:
  bool CanWatch() const override { return true; }
  void Asked() override {}
  std::string Watch(std::string_view, const std::string&) override { return ""; }
  std::optional<std::string> KeptBest(int64_t) const override { return std::string("kept"); }
};

bool Overlap(const Rect& a, const Rect& b) {
  // A pixel's touch is no overlap: neighbouring lines of one label sit edge to edge.
  return a.x + 1 < b.x + b.width && b.x + 1 < a.x + a.width && a.y + 1 < b.y + b.height && b.y + 1 < a.y + a.height;
}

bool Under(const GameObject& object, const GameObject& root) {
  for (const Transform* t = &object.transform; t; t = t->parent())
    if (&t->gameObject() == &root) return true;
  return false;
}

class WindowLegibilityTest : public test::SessionWindowFixture, public testing::WithParamInterface<Shape> {
 protected:
  WindowLegibilityTest() {
    windowWidth = GetParam().width;
    windowHeight = GetParam().height;
  }
  void SetUp() override {
    SessionWindowFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    Screen::SetSize(float(width), float(height));
  }
  void Start(bool returningPlayer) {
    if (returningPlayer) WriteReturningPlayer(120, 57);
    StartSession(PlayerConfig());
    sceneRenderer->RecordTexts(&texts);
    Frames(90);  // the adverts and the banner have loaded
  }

  // The frame just drawn: every line at 12 px or more, within its box (and its button), and the
  // lines of `panel`'s labels clear of one another.
  void Check(const std::string& screen, const GameObject* panel = nullptr) {
    ASSERT_FALSE(texts.empty()) << screen << ": nothing drawn";
    const std::string where = screen + " at " + GetParam().name + ": ";
    for (const auto& t : texts) {
      const std::string what = where + t.object->name + " \"" + t.line + "\"";
      smallest = std::min(smallest, t.px);
      EXPECT_GE(t.px, Text::kMinCssPixels) << what;
      EXPECT_LE(t.letters.width, t.box.width + 1) << what << ": wider than its box";
      // A label laid within a button, a strip or a card keeps its lines within it (others, such
      // as the doubling offer's message above its button, are placed outside on purpose).
      if (std::optional<Rect> plate = PlateOf(*t.object); plate && Within(t.box, *plate)) {
        EXPECT_GE(t.letters.y, plate->y - 1) << what << ": out of the top of " << t.object->transform.parent()->gameObject().name;
        EXPECT_LE(t.letters.y + t.letters.height, plate->y + plate->height + 1)
            << what << ": out of the foot of " << t.object->transform.parent()->gameObject().name;
      }
    }
    if (panel)
      for (size_t i = 0; i < texts.size(); ++i)
        for (size_t j = i + 1; j < texts.size(); ++j) {
          const auto &a = texts[i], &b = texts[j];
          if (a.object == b.object || !Under(*a.object, *panel) || !Under(*b.object, *panel)) continue;
          EXPECT_FALSE(Overlap(a.letters, b.letters))
              << where << "\"" << a.line << "\" (" << a.object->name << ") over \"" << b.line << "\" (" << b.object->name << ")";
        }
    Keep(screen);
  }
  // The drawn rectangle (pixels, top-left origin) of the image a label lies on, if its parent has one.
  std::optional<Rect> PlateOf(const GameObject& label) const {
    const Transform* parent = label.transform.parent();
    const GameObject* plate = parent ? &parent->gameObject() : nullptr;
    const Image* image = plate ? plate->GetComponent<Image>() : nullptr;
    const Canvas* canvas = plate ? plate->GetComponentInParent<Canvas>() : nullptr;
    if (!image || !canvas || image->color.a <= 0) return std::nullopt;
    const Rect r = plate->GetComponent<RectTransform>()->CanvasRect();
    const float s = canvas->ScaleFactor();
    return Rect{r.x * s, float(height) - (r.y + r.height) * s, r.width * s, r.height * s};
  }
  static bool Within(const Rect& inner, const Rect& outer) {
    return inner.x >= outer.x - 1 && inner.y >= outer.y - 1 && inner.x + inner.width <= outer.x + outer.width + 1 &&
           inner.y + inner.height <= outer.y + outer.height + 1;
  }
  void Keep(const std::string& screen) const {
    const char* dir = std::getenv("SWITCHBACK_SCREENSHOTS");
    if (!dir) return;
    std::filesystem::create_directories(dir);
    const std::string file = std::string(dir) + "/" + screen + "_" + GetParam().name + ".png";
    ScreenCapture::WritePng(file, width, height, pixels);
    std::ofstream(file + ".txt") << smallestOf() << "\n";
  }
  float smallestOf() const {
    float least = 1e9f;
    for (const auto& t : texts) least = std::min(least, t.px);
    return least;
  }
  // Clicks the button of that name, or at that path below it ("ShopPanel", "Card/CloseButton").
  void ClickNamed(const char* name, const char* path = nullptr) {
    GameObject* o = Named(name);
    if (o && path) o = o->Find(path);
    ASSERT_NE(o, nullptr) << name << (path ? path : "");
    Click(o->GetComponent<Button>());
    Frames(45);  // opened (or closed), grown to full size
  }
  AdScreen* Advert() { return session->scene().FindObjectOfType<AdScreen>(); }

  std::vector<SceneRenderer::DrawnText> texts;
  float smallest = 1e9f;
};

TEST_P(WindowLegibilityTest, EveryScreensTextIsReadableAndFits) {
  Start(true);
  if (HasFatalFailure()) return;
  UiManger* ui = UiManger::Instance();
  if (Named("DailyRewardsCanvas") && Named("DailyRewardsCanvas")->activeInHierarchy()) ClickNamed("ButtonCloseWindow");
  Check("menu", ui->mainMenuPanel);

  Click(ui->shopButton);
  Frames(45);
  Check("shop", Named("ShopPanel"));
  ClickNamed("RewardedVideoButton");
  ASSERT_NE(Advert(), nullptr);
  Frames(30);
  Check("advert", &Advert()->gameObject());
  Frames(6 * 60);
  Check("advert_over", &Advert()->gameObject());
  Click(Advert()->closeButton);
  Frames(45);  // popped in
  Check("message", ui->errorRoot);
  ClickNamed("ShopPanel", "Card/CloseButton");

  ClickNamed("SettingsButton");
  Check("settings", Named("SettingsPanel"));
  ClickNamed("TutorialButton");
  Check("how_to_play", ui->howToPlayPanel);
  ClickNamed("HowToPlayPanel", "Card/CloseButton");
  ClickNamed("SettingsPanel", "Card/CloseButton");

  Click(ui->creditButton);
  Frames(45);
  Check("credits", ui->creditPanel);
  ClickNamed("CreditPanel", "Card/CloseButton");

  ClickNamed("DailyRewardButton");
  Check("daily_reward", Named("DailyRewardsCanvas"));
  ClickNamed("ButtonCloseWindow");

  Click(ui->playButton);
  Frames(20);
  Check("run");
  Transform& ball = PlayerScript::Instance()->transform();
  ball.SetPosition(ball.position() + Vec3{6, 0, 6});
  for (int i = 0; i < 120 && !PlayerScript::Instance()->isDead; ++i) Frame();
  ASSERT_TRUE(PlayerScript::Instance()->isDead);
  Frames(40);
  Check("game_over", ui->gameOverMenu);

  // The board, with the run just ended on it.
  Click(ui->retryButton);
  Frames(30);
  if (Advert()) {
    Frames(6 * 60);
    Click(Advert()->closeButton);
    Frames(30);
  }
  ASSERT_TRUE(Named("LeaderboardButton")->activeInHierarchy()) << "signed in as the desktop user";
  KeepingViewer viewer;
  ScopedInstall<InstalledRunViewer, KeepingViewer> viewing(viewer);
  ClickNamed("LeaderboardButton");
  ASSERT_EQ(Named("WatchHint")->GetComponent<Text>()->text, LeaderboardScreen::kWatchHint);
  Check("leaderboard", Named("LeaderboardPanel"));
  std::cout << "smallest text at " << GetParam().name << ": " << smallest << " px\n";
}

TEST_P(WindowLegibilityTest, TheFirstLaunchsTutorialAndDailyRewardAreReadable) {
  Start(false);
  if (HasFatalFailure()) return;
  if (GameObject* daily = Named("DailyRewardsCanvas"); daily && daily->activeInHierarchy()) {
    Check("daily_reward_due", daily);
    ClickNamed("ButtonClaim");
    Check("reward_claimed", daily->Find("Card/PanelReward"));
    ClickNamed("ButtonCloseReward");
    ClickNamed("ButtonCloseWindow");
  }
  Click(UiManger::Instance()->playButton);
  Frames(60);
  Check("tutorial");
}

INSTANTIATE_TEST_SUITE_P(Shapes, WindowLegibilityTest, testing::ValuesIn(test::kPlayerShapes), test::ShapeTestName);

}  // namespace
}  // namespace sb
