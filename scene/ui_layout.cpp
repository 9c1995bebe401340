#include "scene/ui_layout.h"

#include "scene/panel_transitions.h"
#include "scene/settings_layout.h"
#include "scene/shop_layout.h"
#include "scene/tutorial_layout.h"
#include "scene/ui_factory.h"
#include "ui/ui_manger.h"
#include "engine/game_object.h"
#include "engine/math.h"
#include "engine/scene.h"
#include "engine/transform.h"
#include "engine/ui_button.h"
#include "engine/ui_canvas.h"
#include "engine/ui_image.h"
#include "engine/ui_rect_transform.h"
#include "engine/ui_text.h"

namespace sb {

using namespace ui_factory;

namespace {

const Color kInk = Color::FromBytes(70, 70, 80, 255);
const Color kWhite = Color::White();
const Color kAccent = Color::FromBytes(61, 155, 203, 255);
const Color kWarm = Color::FromBytes(240, 120, 90, 255);
// Alpha 150 of 255 is about 59 percent opaque, so the scene stays visible but dimmed behind a
// panel.
const Color kShade = Color::FromBytes(20, 24, 32, 150);

void BuildHud(Scene& s, Transform* canvas, UiManger* ui) {
  // The parent is a label with empty text that carries the number, so switching it off hides the
  // score as well.
  ui->ScoreParent = Label(s, canvas, "ScoreParent", "", {{0.5f, 1}, {0, -250}, {600, 260}}, 40, kInk);
  ui->ScoreLabel = Label(s, &ui->ScoreParent->transform(), "ScoreLabel", "0", {{0.5f, 0.5f}, {0, 0}, {600, 260}}, 200, kInk);
  ui->ScoreParent->gameObject().SetActive(false);
  // The strip hangs from the canvas and not from ScoreParent, so the high label does not vanish
  // with the score.
  Transform* top = &TopBar(s, canvas, "HudTopBar")->transform;
  ui->HighLabel = Label(s, top, "HighLabel", "0", {{1, 1}, {-170, -90}, {300, 100}}, 64, kInk);
  // The label's right edge is at -170 + 150 = -20 from the strip's corner; right alignment holds
  // the text there, and longer numbers grow to the left.
  ui->HighLabel->alignment = TextAnchor::Right;
}

void BuildMainMenu(Scene& s, Transform* canvas, UiManger* ui) {
  GameObject* menu = Panel(s, canvas, "MainMenu", Color{1, 1, 1, 0});
  menu->GetComponent<Image>()->raycastTarget = false;
  ui->mainMenuPanel = menu;
  Transform* m = &menu->transform;
  Label(s, m, "Title", "SWITCHBACK", {{0.5f, 1}, {0, -380}, {1000, 200}}, 150, kInk);
  ui->bestScoreText = Label(s, m, "BestScore", "Best Score : 0", {{0.5f, 1}, {0, -560}, {900, 90}}, 64, kInk);
  ui->diamondScoreText = Label(s, m, "DiamondScore", "Diamonds : 0", {{0.5f, 1}, {0, -650}, {900, 90}}, 64, kInk);
  ui->mainMenuDiamond = Label(s, m, "MainMenuDiamond", "", {{0.5f, 1}, {0, -740}, {900, 80}}, 52, kInk);
  ui->playButton = MakeButton(s, m, "PlayButton", "TAP TO PLAY", {{0.5f, 0}, {0, 430}, {760, 200}}, kAccent, 90);
  ui->playButton->key = ButtonKey::Confirm;
  // Its label pulses; shown as a ring round the button, the letters stay bright, as on a live button.
  ui->playButton->GetComponentInChildren<Text>()->alphaRing = kWarm;
  // The bottom row stands clear of the banner strip along the bottom edge.
  ui->rateUsButton = MakeButton(s, m, "RateButton", "RATE", {{0.5f, 0}, {-340, 230}, {300, 140}}, kWarm, 56);
  ui->shopButton = MakeButton(s, m, "ShopButton", "SHOP", {{0.5f, 0}, {0, 230}, {300, 140}}, kWarm, 56);
  ui->creditButton = MakeButton(s, m, "CreditButton", "CREDITS", {{0.5f, 0}, {340, 230}, {300, 140}}, kWarm, 56);
}

void BuildGameOver(Scene& s, Transform* canvas, UiManger* ui) {
  GameObject* panel = Panel(s, canvas, "GameOverMenu", kShade);
  ui->gameOverMenu = panel;
  // Room at its foot for the doubling offers' messages on two lines, as they wrap where text is
  // raised to the smallest readable size; its head stays where it was, clear of Retry below.
  GameObject* card = Box(s, &panel->transform, "Card", {{0.5f, 0.5f}, {0, 70}, {860, 1000}}, kWhite, 60);
  Transform* c = &card->transform;
  Label(s, c, "Title", "GAME OVER", {{0.5f, 1}, {0, -120}, {800, 140}}, 110, kInk);
  Label(s, c, "ScoreCaption", "SCORE", {{0.5f, 1}, {-200, -280}, {360, 70}}, 52, kInk);
  ui->gameOverScore = Label(s, c, "GameOverScore", "0", {{0.5f, 1}, {-200, -390}, {360, 140}}, 120, kInk);
  Label(s, c, "BestCaption", "BEST", {{0.5f, 1}, {200, -280}, {360, 70}}, 52, kInk);
  ui->gameOverHighScore = Label(s, c, "GameOverHighScore", "0", {{0.5f, 1}, {200, -390}, {360, 140}}, 120, kInk);
  Label(s, c, "DiamondsCaption", "DIAMONDS", {{0.5f, 1}, {0, -540}, {600, 70}}, 52, kInk);
  ui->diamondsText = Label(s, c, "DiamondsText", "0", {{0.5f, 1}, {0, -640}, {600, 120}}, 100, kAccent);
  ui->retryButton = MakeButton(s, &panel->transform, "RetryButton", "RETRY", {{0.5f, 0}, {0, 420}, {600, 180}}, kAccent, 90);
  ui->retryButton->key = ButtonKey::Confirm;
  panel->SetActive(false);
}

void BuildBanner(Scene& s, Transform* canvas, UiManger* ui) {
  // In the strip above the panels' cards and below the top buttons: it covers no title, and two
  // wrapped lines of text fit in it. On a landscape screen it widens (as far as the top bar), so
  // a message raised to the smallest readable size still takes two lines, not three.
  GameObject* banner = Box(s, canvas, "ErrorRoot", {{0.5f, 1}, {0, -215}, {0, 130}}, kInk, 40);
  auto* strip = banner->GetComponent<RectTransform>();
  strip->anchorMin = {0, 1};
  strip->anchorMax = {1, 1};
  strip->sizeDelta = {-80, 130};
  strip->maxWidth = kTopBarMaxWidth;
  ui->errorRoot = banner;
  ui->erroText = Label(s, &banner->transform, "ErrorText", "", {{0.5f, 0.5f}, {0, 0}, {0, 120}}, 44, kWhite);
  ui->erroText->GetComponent<RectTransform>()->anchorMin = {0, 0.5f};
  ui->erroText->GetComponent<RectTransform>()->anchorMax = {1, 0.5f};
  ui->erroText->GetComponent<RectTransform>()->sizeDelta = {-60, 120};
  banner->SetActive(false);
}

void BuildCredits(Scene& s, Transform* canvas, UiManger* ui) {
  GameObject* panel = Panel(s, canvas, "CreditPanel", kShade);
  ui->creditPanel = panel;
  // Each line has room for two, as it wraps where text is raised to the smallest readable size.
  GameObject* card = Box(s, &panel->transform, "Card", {{0.5f, 0.5f}, {0, 0}, {860, 860}}, kWhite, 60);
  Transform* c = &card->transform;
  Label(s, c, "Title", "CREDITS", {{0.5f, 1}, {0, -110}, {800, 120}}, 90, kInk);
  Label(s, c, "Line1", "Design and code: the Switchback team", {{0.5f, 1}, {0, -270}, {820, 130}}, 42, kInk);
  Label(s, c, "Line2", "Sounds made with our own synthesiser", {{0.5f, 1}, {0, -410}, {820, 130}}, 42, kInk);
  Label(s, c, "Line3", "Font: DejaVu Sans", {{0.5f, 1}, {0, -550}, {820, 130}}, 42, kInk);
  Button* close = MakeButton(s, c, "CloseButton", "CLOSE", {{0.5f, 0}, {0, 110}, {400, 130}}, kAccent, 60);
  close->key = ButtonKey::Back;
  close->onClick.AddPersistentListener([panel] { panel->SetActive(false); });
  panel->SetActive(false);
}

}  // namespace

// Some builders look up objects as they run: the settings need the AudioManager and the tutorial
// part links its hand to an existing Tutorial, so create both before calling this.
UiManger* BuildUserInterface(Scene& s) {
  GameObject* canvasObject = s.CreateObject("Canvas");
  canvasObject->AddComponent<RectTransform>();
  canvasObject->AddComponent<Canvas>();
  Transform* canvas = &canvasObject->transform;
  GameObject* managerObject = s.CreateObject("UiManger");
  // Added before the builders run, since they write their widgets straight into it.
  auto* ui = managerObject->AddComponent<UiManger>();
  BuildHud(s, canvas, ui);
  BuildMainMenu(s, canvas, ui);
  BuildTutorialUi(s, canvas);
  BuildGameOver(s, canvas, ui);
  BuildCredits(s, canvas, ui);
  BuildShop(s, canvas, ui);
  BuildSettings(s, canvas, ui);
  BuildBanner(s, canvas, ui);
  AddPanelTransitions(ui);
  return ui;
}

}  // namespace sb
