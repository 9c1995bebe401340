// The shop, settings and how-to-play panels as the scene wires them, clicked through the pointer,
// and the transitions the menus carry.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "audio/audio_manager.h"
#include "engine/url_opener.h"
#include "engine/assets.h"
#include "engine/event.h"
#include "engine/game_object.h"
#include "engine/math.h"
#include "engine/preference_store.h"
#include "engine/scene.h"
#include "engine/transform.h"
#include "engine/ui_button.h"
#include "progress/ball.h"
#include "tests/support/game_fixture.h"
#include "ui/settings_ui.h"
#include "ui/ui_manger.h"

namespace sb::test {
namespace {

// The growth takes 17.4 frames, so 20 leaves a little over two to spare.
constexpr int kGrowFrames = 20;  // a card's 0.29 s growth, at 60 frames a second

class MenuPanelsTest : public GameFixture {
 protected:
  // The event is static and the handler captures this, so the destructor must unsubscribe before
  // the fixture goes.
  MenuPanelsTest() { openedToken = SettingsUi::TutorialOpened().Subscribe([this] { ++tutorialOpened; }); }
  ~MenuPanelsTest() override { SettingsUi::TutorialOpened().Unsubscribe(openedToken); }

  // Finds switched-off objects too, so a closed panel can be looked up; at(0) throws when the name
  // is missing.
  GameObject* Named(const char* name) { return ObjectsNamed(name, false).at(0); }
  Button* ButtonNamed(const char* name) { return Named(name)->GetComponent<Button>(); }
  // Clicks a button through the pointer and lets the panel it opens grow.
  void Open(Button* b) {
    ClickButton(b);
    RunFrames(kGrowFrames);
  }

  int tutorialOpened = 0;
  EventToken openedToken;
};

TEST_F(MenuPanelsTest, ShopListsTheCatalogueCheapestFirstAndRefusesWithTheBanner) {
  RunFrames(2);
  Open(Ui()->shopButton);
  GameObject* grid = Named("ShopGrid");
  ASSERT_TRUE(grid->activeInHierarchy());
  std::vector<int> prices;
  // std::stoi throws if a price label does not start with a number, which fails the test as well.
  for (Transform* entry : grid->transform.children())
    prices.push_back(std::stoi(entry->gameObject().GetComponentInChildren<Ball>()->priceText->text));
  // An empty list counts as sorted, so without this the order check could pass on an empty shop.
  ASSERT_FALSE(prices.empty());
  EXPECT_TRUE(std::is_sorted(prices.begin(), prices.end()));
  // One entry for each ball file among the assets, so a ball that is added needs no change here.
  EXPECT_EQ(prices.size(), Assets::List("balls", ".json").size());

  // The front entry is the cheapest, by the order checked above; a player in a fresh data folder
  // is expected to be refused even that one.
  ClickButton(grid->transform.children().front()->gameObject().GetComponent<Button>());
  GameObject* banner = Ui()->errorRoot;
  EXPECT_TRUE(banner->activeSelf());
  EXPECT_EQ(Ui()->erroText->text, "Not enough diamonds, earn more by watching ads...");
  RunFrames(150);  // 2.5 s after it opened
  EXPECT_TRUE(banner->activeSelf());
  // Brings the wait to 160 frames, about 2.67 s, just past the 2.6 s at which the banner goes.
  RunFrames(10);
  EXPECT_FALSE(banner->activeSelf()) << "the banner hides itself 2.6 s after it pops in";

  // Looked up by its path inside the panel, since other panels have a CloseButton too and Named
  // would return whichever comes first.
  Open(Named("ShopPanel")->Find("Card/CloseButton")->GetComponent<Button>());
  EXPECT_FALSE(Named("ShopPanel")->activeSelf());
}

TEST_F(MenuPanelsTest, RateSaysSoOnTheBannerWhenNoPageCanBeOpened) {
  struct Case {
    bool opened;
    bool bannerShown;
  };
  // Both cases share one session, and the order matters: the refused case raises the banner, which
  // would still be up a few frames later if the opened case came second.
  for (Case c : {Case{true, false}, Case{false, true}}) {
    int asked = 0;
    UrlOpener::SetHandler([&](std::string_view) {
      ++asked;
      return c.opened;
    });
    RunFrames(2);
    ClickButton(Ui()->rateUsButton);
    // The handler captures asked and c by reference, so it is taken off before they go out of
    // scope at the end of this pass.
    UrlOpener::SetHandler(nullptr);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(Ui()->errorRoot->activeSelf(), c.bannerShown) << "opened: " << c.opened;
    if (c.bannerShown) {
      EXPECT_EQ(Ui()->erroText->text, "Cannot open the store page here");
    }
  }
}

TEST_F(MenuPanelsTest, MuteAndUnMuteSwapAndPersistTheFlag) {
  RunFrames(2);
  Open(ButtonNamed("SettingsButton"));
  ASSERT_TRUE(Named("SettingsPanel")->activeSelf());
  GameObject* mute = Named("MuteButton");
  GameObject* unMute = Named("UnMuteButton");
  ASSERT_TRUE(mute->activeSelf());
  ASSERT_FALSE(unMute->activeSelf());

  ClickButton(mute->GetComponent<Button>());
  // The default of -1 tells a flag that was never written from a stored 0, which matters for the
  // unmute check below.
  EXPECT_EQ(PlayerPrefs::GetInt("isMuteFlag", -1), 1);
  EXPECT_EQ(Session().scene().FindObjectOfType<AudioManager>()->isMuteFlag, 1);
  EXPECT_FALSE(mute->activeSelf());
  EXPECT_TRUE(unMute->activeSelf());

  ClickButton(unMute->GetComponent<Button>());
  EXPECT_EQ(PlayerPrefs::GetInt("isMuteFlag", -1), 0);
  EXPECT_TRUE(mute->activeSelf());
  EXPECT_FALSE(unMute->activeSelf());
}

TEST_F(MenuPanelsTest, StoredMuteShowsUnMuteWhenTheSettingsOpen) {
  // Written before the first RunFrames, since that call starts the session on this folder.
  TempFolder::WriteText(PrefsFile(), R"({"ints": {"isMuteFlag": 1}})");
  RunFrames(2);
  Open(ButtonNamed("SettingsButton"));
  EXPECT_FALSE(Named("MuteButton")->activeSelf());
  EXPECT_TRUE(Named("UnMuteButton")->activeSelf());
}

TEST_F(MenuPanelsTest, TutorialButtonAnnouncesOnceAndShowsHowToPlay) {
  RunFrames(2);
  Open(ButtonNamed("SettingsButton"));
  Open(ButtonNamed("TutorialButton"));
  EXPECT_EQ(tutorialOpened, 1);
  GameObject* howToPlay = Ui()->howToPlayPanel;
  ASSERT_TRUE(howToPlay->activeSelf());
  Open(howToPlay->Find("Card/CloseButton")->GetComponent<Button>());
  EXPECT_FALSE(howToPlay->activeSelf());
  // The settings panel was never closed, so its button must be reachable again once the
  // how-to-play panel is gone. A second announcement shows that the first click did not use up the
  // action.
  Open(ButtonNamed("TutorialButton"));
  EXPECT_EQ(tutorialOpened, 2);
}

struct CardCase {
  const char* name;
  const char* panel;
  // Opens the panel by a direct call, without the pointer, so that no frame runs between opening
  // and the first check of the card.
  std::function<void(UiManger*)> open;
};

class PanelCardTest : public MenuPanelsTest, public testing::WithParamInterface<CardCase> {};

TEST_P(PanelCardTest, CardGrowsFromNothingWhenThePanelOpens) {
  RunFrames(2);
  GameObject* card = Named(GetParam().panel)->Find("Card");
  // The closed card must already be at zero, or it would flash at full size on the frame the panel
  // opens.
  EXPECT_EQ(card->transform.localScale, Vec3::Zero());
  GetParam().open(Ui());
  // One frame is about 6% of the 0.29 s growth, so the scale must lie strictly between 0 and 1.
  RunFrame();
  EXPECT_GT(card->transform.localScale.get().x, 0);
  EXPECT_LT(card->transform.localScale.get().x, 1);
  RunFrames(kGrowFrames);
  EXPECT_EQ(card->transform.localScale, Vec3::One());
}

// The case names become part of the test names, so they must be unique and free of spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P(
    Panels, PanelCardTest,
    testing::Values(CardCase{"Shop", "ShopPanel", [](UiManger* ui) { ui->shopButton->Click(); }},
                    CardCase{"Settings", "SettingsPanel",
                             [](UiManger* ui) {
                               ui->mainMenuPanel->Find("MenuTopBar/SettingsButton")->GetComponent<Button>()->Click();
                             }},
                    CardCase{"Credits", "CreditPanel", [](UiManger* ui) { ui->Credit(); }},
                    CardCase{"GameOver", "GameOverMenu", [](UiManger* ui) { ui->gameOverMenu->SetActive(true); }}),
    [](const testing::TestParamInfo<CardCase>& i) { return i.param.name; });

TEST_F(MenuPanelsTest, PlayButtonBreathes) {
  RunFrames(2);
  Transform& play = Ui()->playButton->gameObject().transform;
  // Both start outside the range the button moves in, so the first frame replaces them.
  float low = 10, high = 0;
  // 120 frames are 2 s, which has to be long enough for the scale to reach both ends, 0.9 and 1.1.
  for (int i = 0; i < 120; ++i) {
    RunFrame();
    low = std::min(low, play.localScale.get().x);
    high = std::max(high, play.localScale.get().x);
  }
  EXPECT_NEAR(high, 1.1f, 0.01f);
  EXPECT_NEAR(low, 0.9f, 0.01f);
}

}  // namespace
}  // namespace sb::test
