// The banner's requests, and the advert ids of the build: a missing one leaves its advert out
// with one error line naming the setting, and the game plays on.
#include <gtest/gtest.h>

#include "ads/ad_settings.h"
#include "ads/rewarded_ad_button_admob.h"
#include "ads/simple_banner_ad.h"
#include "gameplay/player_script.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/scene.h"
#include "engine/settings.h"
#include "engine/ui_button.h"
#include "tests/ads/ads_fixture.h"
#include "tests/engine/log_capture.h"
#include "tests/engine/scene_fixture.h"
#include "ui/ui_manger.h"

namespace sb::test {
namespace {

// Settings and the memory of reported errors outlive a test, so both are cleared first: an id
// reported earlier would otherwise log nothing here. The destructor puts the settings back for the
// tests that follow.
class BannerTest : public SceneFixture {
 protected:
  BannerTest() {
    Settings::Reset();
    AdSettings::ForgetReports();
  }
  ~BannerTest() override { Settings::Reset(); }
  LogCapture log;
  FakeUnitAds units;
};

TEST_F(BannerTest, InitialisesAndAsksForOneStandardBannerAtTheBottom) {
  scene.CreateObject("Ads")->AddComponent<SimpleBannerAd>();
  EXPECT_TRUE(units.pauseOnBackground);
  // The expected ids are read from Settings, so the test holds whatever ids the build carries.
  EXPECT_EQ(units.appIds, std::vector<std::string>{Settings::Get("adUnitAppId")});
  ASSERT_EQ(units.banners.size(), 1u);
  EXPECT_EQ(units.banners[0]->unitId, Settings::Get("bannerAdUnitId"));
  EXPECT_EQ(units.banners[0]->loads, 1);
  EXPECT_EQ(units.bannerSizes[0].width, 320);
  EXPECT_EQ(units.bannerSizes[0].height, 50);
  EXPECT_EQ(units.bannerPositions[0], AdPosition::Bottom);
}

// One setting to leave out, and how many initialisations and banners three banner objects should
// then produce between them.
struct MissingId {
  const char* key;
  size_t appIds, banners;
};

class BannerMissingId : public BannerTest, public testing::WithParamInterface<MissingId> {};

TEST_P(BannerMissingId, OneErrorLineAndNoBanner) {
  Settings::Set(GetParam().key, "");
  // Three copies meet the same missing id, which shows that the error line is logged once and not
  // once per object.
  for (int copy = 0; copy < 3; ++copy) scene.CreateObject("Ads")->AddComponent<SimpleBannerAd>();
  EXPECT_EQ(units.appIds.size(), GetParam().appIds);
  EXPECT_EQ(units.banners.size(), GetParam().banners);
  EXPECT_EQ(log.Count(LogLevel::Error), 1u);
  EXPECT_TRUE(log.Has(LogLevel::Error, {GetParam().key}));
}

// Without the app id no copy gets as far as initialising, hence 0 and 0. Without the banner id all
// three initialise, hence 3, but none creates a banner.
INSTANTIATE_TEST_SUITE_P(Keys, BannerMissingId,
                         testing::Values(MissingId{"adUnitAppId", 0, 0}, MissingId{"bannerAdUnitId", 3, 0}),
                         [](const auto& c) { return std::string(c.param.key); });

class MissingIdsTest : public AdsFixture {};

// The first frame runs with the ids still in place. They are then taken away and Retry starts the
// scene again, so the adverts have to start up without them.
TEST_F(MissingIdsTest, WithEveryIdEmptyTheAdvertsAreAbsentAndTheGamePlaysOn) {
  RunFrame();
  const char* keys[] = {"placementGameId", "adUnitAppId", "rewardedAdUnitId", "interstitialAdUnitId", "bannerAdUnitId"};
  for (const char* key : keys) Settings::Set(key, "");
  // Forgets what the first start reported and recorded, so the counts below belong to the retry
  // alone.
  AdSettings::ForgetReports();
  log.lines.clear();
  units.rewarded.clear();
  units.appIds.clear();
  placement.initializeCalls = 0;
  Ui()->Retry();
  RunFrames(2);
  EXPECT_EQ(placement.initializeCalls, 0);
  EXPECT_TRUE(units.appIds.empty());
  EXPECT_TRUE(units.rewarded.empty());
  OpenShop();
  EXPECT_FALSE(Session().scene().FindObjectOfType<RewardedAdButtonAdmob>()->button->interactable);
  for (const char* key : {"placementGameId", "adUnitAppId", "rewardedAdUnitId"}) {
    size_t lines = 0;
    // Each comparison adds 0 or 1, so lines is the number of error lines that mention the key.
    for (const auto& line : log.lines) lines += line.level == LogLevel::Error && line.text.find(key) != std::string::npos;
    EXPECT_EQ(lines, 1u) << key;
  }
  ClickButton(Named("ShopPanel")->Find("Card/CloseButton")->GetComponent<Button>());
  RunFrames(30);
  PressPlay();
  // Missing adverts must not disturb play: after 600 bot frames the ball has to be alive with a
  // score above 10.
  Autoplay(600);
  EXPECT_GT(Player()->ScoreNum, 10);
  EXPECT_FALSE(Player()->isDead);
}

struct TestModeCase {
  const char* name;
  const char* value;
  bool testing;
  size_t errors;  // lines naming adTestMode, however often it is read
};

class AdTestModeTest : public BannerTest, public testing::WithParamInterface<TestModeCase> {};

TEST_P(AdTestModeTest, TakesTrueOrFalseAndNamesAnythingElseOnce) {
  Settings::Set("adTestMode", GetParam().value);
  // Read three times, so a value that is reported on each read would give 3 lines where 1 is
  // expected.
  for (int read = 0; read < 3; ++read) EXPECT_EQ(AdSettings::TestMode(), GetParam().testing);
  size_t named = 0;
  for (const auto& line : log.lines) named += line.level == LogLevel::Error && line.text.find("'adTestMode'") != std::string::npos;
  EXPECT_EQ(named, GetParam().errors);
}

// The match is exact and minds case: "True" is refused like "yes", reading as false with one
// error, while "false" gives the same answer with none.
INSTANTIATE_TEST_SUITE_P(Values, AdTestModeTest,
                         testing::Values(TestModeCase{"True", "true", true, 0}, TestModeCase{"False", "false", false, 0},
                                         TestModeCase{"Yes", "yes", false, 1}, TestModeCase{"Capitalised", "True", false, 1},
                                         TestModeCase{"Empty", "", false, 1}),
                         [](const testing::TestParamInfo<TestModeCase>& c) { return std::string(c.param.name); });

}  // namespace
}  // namespace sb::test
