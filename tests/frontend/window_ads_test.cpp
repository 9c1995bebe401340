// The simulated adverts in a real (hidden) window, answered as a player answers them: a 30-diamond
// video watched to Close, one skipped, and a doubling accepted on the game-over panel. Frames of
// the advert panel, the banner in a run and the game-over offer are written to the temp folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "ads/double_diamond_reward_ad_button.h"
#include "ads/rewarded_ad_button_admob.h"
#include "ads/rewarded_ads_button.h"
#include "engine/time.h"
#include "frontend/scene_renderer.h"
#include "frontend/screen_capture.h"
#include "gameplay/player_script.h"
#include "progress/player_data.h"
#include "scene/game_session.h"
#include "sdk/ads/ad_screen.h"
#include "sdk/ads/simulated_unit_ads.h"
#include "sim/sim_options.h"
#include "tests/frontend/window_fixture.h"
#include "ui/tutorial.h"
#include "ui/ui_manger.h"
#include "engine/game_object.h"
#include "engine/math.h"
#include "engine/scene.h"
#include "engine/transform.h"
#include "engine/ui_canvas.h"
#include "engine/ui_rect_transform.h"

namespace sb {
namespace {

class WindowAdsTest : public test::SessionWindowFixture {
 protected:
  void SetUp() override {
    WindowFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    WriteReturningPlayer(20, 5);
    StartSession(PlayerConfig());
    Frames(90);  // the adverts have loaded
  }

  AdScreen* Advert() { return session->scene().FindObjectOfType<AdScreen>(); }
  void OpenShop() {
    Click(UiManger::Instance()->shopButton);
    Frames(30);
  }
  // Watches the advert on screen to its end and closes it.
  void WatchToClose(const char* picture = nullptr) {
    ASSERT_NE(Advert(), nullptr);
    Frames(60);
    if (picture) SavePng(picture);
    EXPECT_TRUE(Time::GameHeld());
    Frames(5 * 60);
    Click(Advert()->closeButton);
    Frames(3);
  }
  uint32_t Balance() { return PlayerData::Instance()->Data().diamonds; }
};

TEST_F(WindowAdsTest, AVideoWatchedToCloseAddsThirtyDiamonds) {
  OpenShop();
  auto* button = session->scene().FindObjectOfType<RewardedAdsButton>();
  ASSERT_TRUE(button->rewardButton->interactable);
  Click(button->rewardButton);
  Frames(2);
  ASSERT_NE(Advert(), nullptr);
  // The panel covers the screen: its dark backdrop in the middle of the window.
  const uint8_t* middle = Pixel({width / 2.0f, height * 0.3f});
  EXPECT_LT(middle[0] + middle[1] + middle[2], 200);
  EXPECT_EQ(Advert()->countdownText->text, "5");
  WatchToClose("sb_window_ad_panel.png");
  EXPECT_EQ(Advert(), nullptr);
  EXPECT_EQ(Balance(), 50u);
  EXPECT_EQ(UiManger::Instance()->HighLabel->text, "50");
  EXPECT_EQ(UiManger::Instance()->erroText->text, RewardedAdsButton::kRewardedText);
  std::string saved((std::istreambuf_iterator<char>(std::ifstream(folder / "PlayerData.json").rdbuf())), {});
  EXPECT_NE(saved.find("\"diamonds\": 50"), std::string::npos) << saved;
  SavePng("sb_window_ad_rewarded.png");
}

TEST_F(WindowAdsTest, ASkippedVideoTellsThePlayerAndGivesNothing) {
  OpenShop();
  Frames(70);  // this button loads its advert when the shop first shows it
  auto* button = session->scene().FindObjectOfType<RewardedAdButtonAdmob>();
  ASSERT_TRUE(button->button->interactable);
  Click(button->button);
  Frames(2);
  ASSERT_NE(Advert(), nullptr);
  Frames(60);
  Click(Advert()->skipButton);
  Frames(3);
  EXPECT_EQ(Advert(), nullptr);
  EXPECT_FALSE(Time::GameHeld());
  EXPECT_EQ(Balance(), 20u);
  EXPECT_TRUE(UiManger::Instance()->errorRoot->activeSelf());
  EXPECT_EQ(UiManger::Instance()->erroText->text, "You have not rewarded, as you skipped the video.");
  SavePng("sb_window_ad_skipped.png");
}

TEST_F(WindowAdsTest, ADoublingAcceptedOnTheGameOverPanel) {
  Click(UiManger::Instance()->playButton);
  Frames(30);
  PlayerScript* player = PlayerScript::Instance();
  // The banner is below the ball, clear of its part of the screen.
  Vec2 ball = OnScreen(player->transform().position());
  Rect strip = session->unitAds()->shownBanner()->Find("Strip")->GetComponent<RectTransform>()->CanvasRect();
  auto* canvas = session->unitAds()->shownBanner()->GetComponent<Canvas>();
  float bannerTop = canvas->CanvasToScreen({0, strip.y + strip.height}).y;
  EXPECT_LT(ball.y + 40, bannerTop);
  SavePng("sb_window_ad_banner_run.png");

  player->diamondNum = 6;
  Transform& t = player->transform();
  t.SetPosition(t.position() + Vec3{6, 0, 6});
  for (int i = 0; i < 120 && !player->isDead; ++i) Frame();
  ASSERT_TRUE(player->isDead);
  Frames(30);
  SavePng("sb_window_ad_game_over_offer.png");
  auto* offer = session->scene().FindObjectOfType<DoubleDiamondRewardAdButton>();
  ASSERT_NE(offer, nullptr);
  EXPECT_TRUE(offer->messageText->gameObject().activeInHierarchy());
  uint32_t before = Balance();
  Click(offer->rewardButton);
  Frames(2);
  WatchToClose();
  Frames(3);
  EXPECT_EQ(UiManger::Instance()->diamondsText->text, "12");
  EXPECT_EQ(Balance(), before + 6);
  EXPECT_FALSE(offer->gameObject().activeSelf());
  SavePng("sb_window_ad_doubled.png");
}

}  // namespace
}  // namespace sb
