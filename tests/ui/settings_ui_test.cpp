// The settings panel: which of mute and unmute shows after the stored flag, and the tutorial
// button's announcement.
#include "ui/settings_ui.h"

#include <gtest/gtest.h>

#include <optional>

#include "audio/audio_manager.h"
#include "engine/event.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/preference_store.h"
#include "engine/scene.h"
#include "engine/transform.h"
#include "engine/ui_button.h"
#include "engine/ui_rect_transform.h"
#include "tests/engine/log_capture.h"
#include "tests/engine/scene_fixture.h"

namespace sb {
namespace {

// Tests the panel in a small hand-built scene. Preferences must be set before Build, because Build
// also runs the frame in which the flag is announced.
class SettingsUiTest : public test::SceneFixture {
 protected:
  SettingsUiTest() {
    PlayerPrefs::Close();
    openedToken = SettingsUi::TutorialOpened().Subscribe([this] { ++opened; });
  }
  ~SettingsUiTest() override {
    // The handler captures this while the event is static, so it must not stay subscribed after
    // the fixture is gone.
    SettingsUi::TutorialOpened().Unsubscribe(openedToken);
    PlayerPrefs::Close();
  }

  Button* MakeButton(const char* name, GameObject* parent) {
    GameObject* o = scene.CreateObject(name, &parent->transform);
    o->AddComponent<RectTransform>();
    return o->AddComponent<Button>();
  }

  // An audio manager (no sounds needed) and a settings panel whose buttons all show, as the
  // scene might leave them; the panel is switched on or off from the start.
  void Build(bool panelOn = true) {
    // The button references and the panel's on or off state are all set before EndBuild, so the
    // first frame meets a fully wired panel.
    scene.BeginBuild();
    scene.CreateObject("AudioManager")->AddComponent<AudioManager>();
    panel = scene.CreateObject("SettingsPanel");
    mute = MakeButton("MuteButton", panel);
    unMute = MakeButton("UnMuteButton", panel);
    tutorial = MakeButton("TutorialButton", panel);
    settings = panel->AddComponent<SettingsUi>();
    settings->muteButton = mute;
    settings->unMuteButton = unMute;
    settings->tutorialButton = tutorial;
    panel->SetActive(panelOn);
    scene.EndBuild();
    Frame();  // the audio manager's first frame announces the flag
  }

  // Reads the button's own switch, so it can be true while the panel above it is off.
  bool Shows(Button* b) const { return b->gameObject().activeSelf(); }

  test::LogCapture log;
  GameObject* panel = nullptr;
  Button *mute = nullptr, *unMute = nullptr, *tutorial = nullptr;
  SettingsUi* settings = nullptr;
  int opened = 0;
  EventToken openedToken;
};

struct FlagCase {
  const char* name;
  // Empty means that no flag is written at all, which is a different start from a stored 0 but
  // must look the same.
  std::optional<int> stored;
  bool muted;
};

class SettingsFlagTest : public SettingsUiTest, public testing::WithParamInterface<FlagCase> {};

TEST_P(SettingsFlagTest, OnlyTheMatchingButtonShows) {
  if (GetParam().stored) PlayerPrefs::SetInt("isMuteFlag", *GetParam().stored);
  Build();
  EXPECT_EQ(Shows(mute), !GetParam().muted);
  EXPECT_EQ(Shows(unMute), GetParam().muted);
  // The log carries the stored number itself, not just muted or unmuted: a stored 2 is logged as
  // 2, and a missing flag as 0.
  EXPECT_TRUE(log.Has(LogLevel::Info, {"isMutedFlag", std::to_string(GetParam().stored.value_or(0))}));
}

INSTANTIATE_TEST_SUITE_P(Flags, SettingsFlagTest,
                         testing::Values(FlagCase{"NoFlag", std::nullopt, false}, FlagCase{"Zero", 0, false},
                                         FlagCase{"One", 1, true}, FlagCase{"AnyOtherNonZero", 2, true}),
                         [](const testing::TestParamInfo<FlagCase>& i) { return i.param.name; });

TEST_F(SettingsUiTest, PanelSwitchedOnLaterKeepsTheButtonsAsTheSceneHasThem) {
  // With this flag a panel that heard the announcement would hide the mute button. Here the
  // announcement comes during Build while the panel is off, so both buttons stay as they were
  // made.
  PlayerPrefs::SetInt("isMuteFlag", 1);
  Build(false);
  panel->SetActive(true);
  Frame();
  EXPECT_TRUE(Shows(mute));
  EXPECT_TRUE(Shows(unMute));
}

TEST_F(SettingsUiTest, EachTutorialClickAnnouncesOneOpening) {
  Build();
  tutorial->Click();
  EXPECT_EQ(opened, 1);
  tutorial->Click();
  EXPECT_EQ(opened, 2);
}

TEST_F(SettingsUiTest, SwitchedOffPanelDropsOnlyItsOwnClickAction) {
  Build();
  int sceneAction = 0;
  // Stands for an action wired by the scene, which must survive the panel being switched off.
  tutorial->onClick.AddPersistentListener([&] { ++sceneAction; });
  panel->SetActive(false);
  // Fires the event itself rather than going through Click, so the count shows which actions are
  // still attached while the panel is off.
  tutorial->onClick.Invoke();
  EXPECT_EQ(opened, 0);
  EXPECT_EQ(sceneAction, 1);

  // Switching on attaches the panel's action again. Had the old one stayed, the next click would
  // raise opened to 2; the scene's action counts one Invoke and one Click.
  panel->SetActive(true);
  tutorial->Click();
  EXPECT_EQ(opened, 1) << "enabled again: one action, not two";
  EXPECT_EQ(sceneAction, 2);
}

}  // namespace
}  // namespace sb
