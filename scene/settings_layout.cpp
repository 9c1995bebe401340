/*
 * Builds two full-screen panels that start closed, one with the settings and one with the rules of
 * play, and wires the buttons that open, close and link them. CardPanel makes the frame both share
 * and AddCloseButton gives each its way out. The audio manager has to be in the scene before
 * BuildSettings runs, because it is looked up once and the sound listeners keep that pointer. The
 * main menu panel must exist too, as it receives the button that opens the settings.
 */
#include "scene/settings_layout.h"

#include <string>

#include "audio/audio_manager.h"
#include "scene/ui_factory.h"
#include "scene/ui_palette.h"
#include "ui/pop_up_transition.h"
#include "ui/settings_ui.h"
#include "ui/ui_manger.h"
#include "engine/game_object.h"
#include "engine/math.h"
#include "engine/scene.h"
#include "engine/transform.h"
#include "engine/ui_button.h"

namespace sb {

using namespace ui_factory;
using namespace palette;

namespace {

// A dimmed full-screen panel with a white card that grows when the panel opens; starts closed.
GameObject* CardPanel(Scene& s, Transform* canvas, const char* name, Vec2 cardSize, GameObject** card) {
  // The card goes back through the last parameter, which is written without a check and so must
  // not be null.
  GameObject* panel = Panel(s, canvas, name, kShade);
  *card = Box(s, &panel->transform, "Card", {{0.5f, 0.5f}, {0, 0}, cardSize}, kWhite, 60);
  (*card)->transform.localScale = Vec3::Zero();
  panel->AddComponent<PopUpTransition>()->gameObjects = {*card};
  // The panel is still on at this point; each caller switches it off after filling the card.
  return panel;
}

// Closing only switches the panel off, so its contents and listeners are still there for the next
// opening.
void AddCloseButton(Scene& s, GameObject* panel, GameObject* card) {
  Placement at{{0.5f, 0}, {0, 110}, {400, 130}};
  Button* close = MakeButton(s, &card->transform, "CloseButton", "CLOSE", at, kAccent, 60);
  close->key = ButtonKey::Back;
  close->onClick.AddPersistentListener([panel] { panel->SetActive(false); });
}

GameObject* BuildHowToPlay(Scene& s, Transform* canvas) {
  GameObject* card = nullptr;
  GameObject* panel = CardPanel(s, canvas, "HowToPlayPanel", {900, 980}, &card);
  Transform* c = &card->transform;
  Label(s, c, "Title", "HOW TO PLAY", {{0.5f, 1}, {0, -110}, {860, 120}}, 90, kInk);
  // Each entry is one label, so a longer sentence is split over two by hand. The loop's bound must
  // equal the number of entries. Lines are 80 apart, from -250 down to -650, which keeps them
  // above the close button.
  const char* lines[] = {"Tap anywhere to turn the ball.", "Each tap scores a point.",
                         "Stay on the path: off the edge,", "the run is over.",
                         "Diamonds buy new ball colours", "in the shop."};
  for (int i = 0; i < 6; ++i)
    Label(s, c, "Line" + std::to_string(i + 1), lines[i], {{0.5f, 1}, {0, -250.0f - 80 * i}, {860, 70}}, 46, kInk);
  AddCloseButton(s, panel, card);
  panel->SetActive(false);
  return panel;
}

// The mute and unmute buttons share one spot; each click swaps which one shows, as no event follows.
void WireSoundButtons(AudioManager* audio, Button* mute, Button* unMute) {
  // The listeners run long after this function returns, so they copy these object pointers and do
  // not refer to the parameters.
  GameObject* muteObject = &mute->gameObject();
  GameObject* unMuteObject = &unMute->gameObject();
  mute->onClick.AddPersistentListener([audio, muteObject, unMuteObject] {
    audio->Mute();
    muteObject->SetActive(false);
    unMuteObject->SetActive(true);
  });
  unMute->onClick.AddPersistentListener([audio, muteObject, unMuteObject] {
    audio->UnMute();
    unMuteObject->SetActive(false);
    muteObject->SetActive(true);
  });
}

}  // namespace

void BuildSettings(Scene& s, Transform* canvas, UiManger* ui) {
  GameObject* card = nullptr;
  GameObject* panel = CardPanel(s, canvas, "SettingsPanel", {860, 900}, &card);
  Transform* c = &card->transform;
  Label(s, c, "Title", "SETTINGS", {{0.5f, 1}, {0, -110}, {800, 120}}, 90, kInk);
  Button* mute = MakeButton(s, c, "MuteButton", "MUTE", {{0.5f, 1}, {0, -320}, {600, 150}}, kWarm, 64);
  Button* unMute = MakeButton(s, c, "UnMuteButton", "UNMUTE", {{0.5f, 1}, {0, -320}, {600, 150}}, kWarm, 64);
  // Both sound buttons have the same placement, so one must start hidden.
  unMute->gameObject().SetActive(false);
  Button* tutorial = MakeButton(s, c, "TutorialButton", "HOW TO PLAY", {{0.5f, 1}, {0, -510}, {600, 150}}, kAccent, 64);
  AddCloseButton(s, panel, card);
  panel->SetActive(false);

  GameObject* howToPlay = BuildHowToPlay(s, canvas);
  ui->howToPlayPanel = howToPlay;
  // The settings panel stays open underneath, so closing the rules returns the player to it.
  tutorial->onClick.AddPersistentListener([howToPlay] { howToPlay->SetActive(true); });
  // Passing true includes inactive objects in the search. The result is used unchecked when a
  // sound button is clicked.
  WireSoundButtons(s.FindObjectOfType<AudioManager>(true), mute, unMute);

  // On an object that is on from the start, so it hears the mute flag the audio manager announces
  // on its first frame even though the panel is closed then.
  auto* settings = s.CreateObject("SettingsUi")->AddComponent<SettingsUi>();
  settings->muteButton = mute;
  settings->unMuteButton = unMute;
  settings->tutorialButton = tutorial;

  // The offset is to the button's centre: 190 - 320 / 2 and 90 - 120 / 2 both leave a margin of 30
  // from the corner.
  Placement corner{{0, 1}, {190, -90}, {320, 120}};  // top left: the top right holds the HUD's balance
  Transform* top = &TopBar(s, &ui->mainMenuPanel->transform, "MenuTopBar")->transform;
  // BuildServices finds this button by its object name to make it close the daily reward window,
  // so a new name has to be changed there as well.
  Button* open = MakeButton(s, top, "SettingsButton", "SETTINGS", corner, kWarm, 48);
  open->onClick.AddPersistentListener([panel] { panel->SetActive(true); });
}

}  // namespace sb
