// The keys a keyboard player reaches for, on each screen: Space and Enter press the way on (Play,
// Retry) and are a turn only in a run; Escape closes the open panel and does nothing else.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/scene.h"
#include "engine/ui_button.h"
#include "gameplay/play_state.h"
#include "gameplay/player_script.h"
#include "tests/support/game_fixture.h"
#include "ui/ui_manger.h"

namespace sb::test {
namespace {

enum class Key { Space, Escape };
enum class Screen { Menu, Shop, Settings, Credits, Running, GameOver };

struct KeyCase {
  const char* name;
  Screen screen;  // where the key is pressed
  Key key;
  // What the key did: the run started, the scene was loaded again, the panel closed, a turn.
  bool runStarted, reloaded, panelClosed, turned;
};

void PrintTo(const KeyCase& c, std::ostream* out) { *out << c.name; }

class PanelKeysTest : public GameFixture, public testing::WithParamInterface<KeyCase> {
 protected:
  PanelKeysTest() { switchOffTutorial = true; }
  GameObject* Named(const char* name) { return ObjectsNamed(name, false).at(0); }
  GameObject* OpenWith(const char* buttonName, const char* panelName) {
    ClickButton(Named(buttonName)->GetComponent<Button>());
    RunFrames(30);  // the card's growth
    return Named(panelName);
  }
  // Brings the screen; returns the panel it opened, if any.
  GameObject* Show(Screen screen) {
    RunFrames(2);
    switch (screen) {
      case Screen::Menu: return nullptr;
      case Screen::Shop: return OpenWith("ShopButton", "ShopPanel");
      case Screen::Settings: return OpenWith("SettingsButton", "SettingsPanel");
      case Screen::Credits: return OpenWith("CreditButton", "CreditPanel");
      case Screen::Running:
        PressPlay();
        RunFrames(10);
        return nullptr;
      case Screen::GameOver:
        PressPlay();
        Tap();  // the first turn starts the ball
        EXPECT_TRUE(RunUntilDead(3000));
        RunFrames(120);  // the panel's way in
        return Ui()->gameOverMenu;
    }
    return nullptr;
  }
  void Press(Key key) {
    InputFrame input;
    (key == Key::Space ? input.keyTap : input.backKey) = true;
    RunFrame(input);
  }
};

const KeyCase kCases[] = {
    {"SpaceOnTheMenuPressesPlay", Screen::Menu, Key::Space, true, false, false, false},
    {"EscapeOnTheMenuDoesNothing", Screen::Menu, Key::Escape, false, false, false, false},
    {"SpaceOverTheShopPlaysNothing", Screen::Shop, Key::Space, false, false, false, false},
    {"EscapeClosesTheShop", Screen::Shop, Key::Escape, false, false, true, false},
    {"EscapeClosesTheSettings", Screen::Settings, Key::Escape, false, false, true, false},
    {"EscapeClosesTheCredits", Screen::Credits, Key::Escape, false, false, true, false},
    {"SpaceInARunIsATurn", Screen::Running, Key::Space, false, false, false, true},
    {"EscapeInARunDoesNothing", Screen::Running, Key::Escape, false, false, false, false},
    {"SpaceOnTheGameOverPanelPressesRetry", Screen::GameOver, Key::Space, false, true, false, false},
    {"EscapeOnTheGameOverPanelDoesNothing", Screen::GameOver, Key::Escape, false, false, false, false},
};

TEST_P(PanelKeysTest, DoesWhatItSays) {
  const KeyCase& c = GetParam();
  GameObject* panel = Show(c.screen);
  if (panel) {
    ASSERT_TRUE(panel->activeInHierarchy()) << "the panel is open before the key";
  }
  int load = Session().scene().loadCount();
  int score = Player()->ScoreNum;
  PlayState state = Player()->playState;
  Press(c.key);
  RunFrames(2);
  bool reloaded = Session().scene().loadCount() != load;
  EXPECT_EQ(reloaded, c.reloaded);
  if (reloaded) return;  // a fresh scene: the rest belongs to the old one
  EXPECT_EQ(state == PlayState::MAINMENU && Player()->playState != PlayState::MAINMENU, c.runStarted);
  if (panel) {
    EXPECT_EQ(!panel->activeInHierarchy(), c.panelClosed);
  }
  EXPECT_EQ(Player()->ScoreNum != score, c.turned) << "a key that pressed a button is no turn";
}

INSTANTIATE_TEST_SUITE_P(Keys, PanelKeysTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<KeyCase>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace sb::test
