// The scene with the simulated networks: the banner's place, one banner however often the scene
// reloads, and adverts only between runs.
#include <gtest/gtest.h>

#include "ads/double_diamond_reward_ad_button.h"
#include "engine/time.h"
#include "gameplay/player_script.h"
#include "engine/game_object.h"
#include "engine/math.h"
#include "engine/scene.h"
#include "engine/transform.h"
#include "engine/ui_button.h"
#include "engine/ui_rect_transform.h"
#include "sdk/ads/ad_screen.h"
#include "sdk/ads/simulated_unit_ads.h"
#include "tests/support/game_fixture.h"
#include "ui/ui_manger.h"

namespace sb::test {
namespace {

class AdsSceneTest : public RunFixture {
 protected:
  AdsSceneTest() { simulatedAds = true; }
  ~AdsSceneTest() override { session.reset(); }

  AdScreen* Advert() { return Session().scene().FindObjectOfType<AdScreen>(); }
  Rect BannerRect() {
    GameObject* banner = Session().unitAds()->shownBanner();
    return banner ? banner->Find("Strip")->GetComponent<RectTransform>()->CanvasRect() : Rect{};
  }
  // Every button on screen now, in canvas units.
  std::vector<std::pair<std::string, Rect>> Buttons() {
    std::vector<Button*> buttons;
    Session().scene().FindObjectsOfType(buttons);
    std::vector<std::pair<std::string, Rect>> out;
    for (Button* b : buttons) out.emplace_back(b->gameObject().name, b->GetComponent<RectTransform>()->CanvasRect());
    return out;
  }
  void ExpectClearOfButtons(const char* screen) {
    Rect banner = BannerRect();
    ASSERT_GT(banner.width, 0.0f) << screen;
    for (const auto& [name, r] : Buttons())
      EXPECT_TRUE(r.y >= banner.y + banner.height || r.x + r.width <= banner.x || r.x >= banner.x + banner.width)
          << screen << ": " << name << " under the banner";
  }
  static bool Overlap(Rect a, Rect b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
  }
};

TEST_F(AdsSceneTest, TheBannerIsAStandardStripAlongTheBottomClearOfButtonsAndScore) {
  RunFrames(90);
  Rect banner = BannerRect();
  EXPECT_NEAR(banner.y, 0.0f, 0.01f);
  EXPECT_NEAR(banner.width / banner.height, 320.0f / 50.0f, 0.01f);
  ExpectClearOfButtons("main menu");
  ClickButton(Ui()->shopButton);
  RunFrames(30);
  ExpectClearOfButtons("shop");
  ClickButton(Session().scene().FindObjectByName("ShopPanel")->Find("Card/CloseButton")->GetComponent<Button>());
  RunFrames(30);
  PressPlay();
  Autoplay(120);
  EXPECT_FALSE(Overlap(banner, Ui()->ScoreLabel->GetComponent<RectTransform>()->CanvasRect()));
  EXPECT_FALSE(Overlap(banner, Ui()->HighLabel->GetComponent<RectTransform>()->CanvasRect()));
}

TEST_F(AdsSceneTest, OneBannerAfterManyRetries) {
  for (int retry = 0; retry < 6; ++retry) {
    RunFrames(90);
    Ui()->Retry();
    RunFrame();
  }
  RunFrames(90);
  EXPECT_EQ(ObjectsNamed("SimulatedBanner", false).size(), 1u);
}

TEST_F(AdsSceneTest, AdvertsComeOnlyBetweenRuns) {
  WriteSaveFile(R"({"diamonds": 10})");  // a returning player: no first-launch grace
  PressPlay();
  bool shownInRun = false;
  AutoplayUntil([&] {
    shownInRun = shownInRun || (Advert() && !Player()->isDead);
    return false;
  }, 1200);
  EXPECT_FALSE(shownInRun);
  Transform& ball = Player()->transform();
  ball.SetPosition(ball.position() + Vec3{6, 0, 6});
  ASSERT_TRUE(RunUntilDead(120));
  // This load's draw (the clock's second is 20) offers the interstitial: not at the fall, not
  // while the game-over panel is up, but at the press on Retry; the retry waits for it to close.
  EXPECT_EQ(Advert(), nullptr);
  auto* offer = Session().scene().FindObjectOfType<DoubleDiamondRewardAdButton>();
  ASSERT_NE(offer, nullptr);
  RunFrames(240);
  EXPECT_EQ(Advert(), nullptr) << "over the score";
  const int loads = Session().scene().loadCount();
  ClickButton(Ui()->retryButton);
  RunFrame();
  ASSERT_NE(Advert(), nullptr);
  EXPECT_TRUE(Time::GameHeld());
  RunFrames(4 * 60);
  EXPECT_EQ(Session().scene().loadCount(), loads) << "reloaded under the advert";
  RunFrames(61);  // the video's 5 s are over
  EXPECT_EQ(Advert(), nullptr);
  EXPECT_FALSE(Time::GameHeld());
  RunFrames(3);
  EXPECT_EQ(Session().scene().loadCount(), loads + 1) << "the retry follows the advert";
}

TEST_F(AdsSceneTest, ANewPlayersFirstRunsEndWithoutAnInterstitial) {
  for (int run = 0; run < 3; ++run) {
    RunFrames(10);
    for (int i = 0; i < 600 && Advert(); ++i) RunFrame();  // the placement network's, at the menu
    PressPlay();
    Autoplay(30);
    Transform& ball = Player()->transform();
    ball.SetPosition(ball.position() + Vec3{6, 0, 6});
    ASSERT_TRUE(RunUntilDead(120));
    RunFrames(100);
    EXPECT_EQ(Advert(), nullptr) << "run " << run + 1 << ": over the game-over panel";
    Ui()->Retry();  // the moment the ad-unit interstitial would open
    EXPECT_EQ(Advert(), nullptr) << "run " << run + 1 << ": at the retry";
    RunFrame();
  }
}

}  // namespace
}  // namespace sb::test
