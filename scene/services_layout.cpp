/*
 * Builds the service objects and their UI, then joins the two by storing labels, buttons and
 * panels in component fields and adding click listeners. BuildServices drives it: the sharing and
 * leaderboard steps each return their menu button, and BuildDailyRewards takes those with other
 * menu buttons as the ones that close its window. So those steps must come first, and the main
 * menu's own buttons must already exist. Leaderboard listeners hold direct pointers to the objects
 * built beside them, while daily reward listeners look up the current instance at each click.
 */
#include "scene/services_layout.h"

#include <initializer_list>
#include <string>

#include "scene/ui_factory.h"
#include "scene/ui_palette.h"
#include "services/daily_reward_ui.h"
#include "services/daily_rewards.h"
#include "services/daily_rewards_interface.h"
#include "services/firebase_analytics.h"
#include "services/google_auth.h"
#include "services/integration_daily_rewards.h"
#include "services/leaderboard_screen.h"
#include "services/native_android_screenshot_sharing.h"
#include "services/notification_manager.h"
#include "services/reward_list.h"
#include "ui/leaderboard_columns.h"
#include "ui/ui_manger.h"
#include "engine/assets.h"
#include "engine/game_object.h"
#include "engine/math.h"
#include "engine/scene.h"
#include "engine/settings.h"
#include "engine/transform.h"
#include "engine/ui_button.h"
#include "engine/ui_canvas.h"
#include "engine/ui_grid_layout.h"
#include "engine/ui_image.h"
#include "engine/ui_rect_transform.h"
#include "engine/ui_scroll_rect.h"
#include "engine/ui_text.h"

namespace sb {

using namespace ui_factory;
using namespace palette;

namespace {

constexpr Color kClaim = kAccent;  // due and claimed days
constexpr Color kLater = Color::FromBytes(200, 204, 212, 255);
constexpr Color kPaper = Color::FromBytes(246, 247, 250, 255);
// Ten rows just fit the 1500-high card: the last date label ends 1161 below the top, and the
// best-score label begins at 1165.
constexpr int kLeaderboardRows = 10;

Button* MenuButton(Scene& s, UiManger* ui, const char* name, const char* label, float x) {
  // A row under the settings button and the balance, above the title: the bottom edge is the
  // banner's and the ball waits above the play button.
  return MakeButton(s, &ui->mainMenuPanel->transform, name, label, {{0.5f, 1}, {x, -230}, {300, 100}}, kAccent, 44);
}

// Leaves both the panel and its menu button switched off. The button is returned so that
// BuildServices can also make it close the daily reward window.
Button* BuildLeaderboard(Scene& s, Transform* canvas, UiManger* ui) {
  GameObject* panel = Panel(s, canvas, "LeaderboardPanel", kShade);
  GameObject* card = Box(s, &panel->transform, "Card", {{0.5f, 0.5f}, {0, 0}, {980, 1500}}, kWhite, 60);
  Transform* c = &card->transform;
  Label(s, c, "Title", "LEADERBOARD", {{0.5f, 1}, {0, -100}, {900, 120}}, 86, kInk);
  // The component sits on an object of its own, so switching the panel off does not switch off the
  // object that carries it.
  auto* screen = s.CreateObject("LeaderboardScreen")->AddComponent<LeaderboardScreen>();
  screen->panel = panel;
  // This machine's runs on the left, the shared server's on the right, each half the card wide:
  // a row is the rank and name with the date beneath, and the score at the column's right end.
  constexpr float kColumn = 440, kLocalLeft = -465, kGlobalLeft = 25, kRowStep = 92, kNameSize = 40;
  auto* columns = card->AddComponent<LeaderboardColumns>();
  // The distance that brings the local column's centre to the middle of the card: -(-465 + 220) =
  // 245.
  columns->aloneShift = -(kLocalLeft + kColumn / 2);
  columns->rowStep = kRowStep;
  columns->nameFontSize = kNameSize;
  // Records a label's rectangle in localColumn and hands the label back. Each label of the left
  // half has to pass through here, or the columns component will not have it in its list.
  auto local = [&](Text* t) {
    columns->localColumn.push_back(t->GetComponent<RectTransform>());
    return t;
  };
  // Turns a left edge into the centre that Placement takes. A local score has left -465, x 300 and
  // width 140, so its centre is -95 and its right end -25, which is where the 440-wide column
  // ends.
  auto at = [](float left, float x, float y, float w, float h) { return Placement{{0.5f, 1}, {left + x + w / 2, y}, {w, h}}; };
  screen->localTitle = local(Label(s, c, "LocalTitle", "", at(kLocalLeft, 0, -200, kColumn, 70), 44, kAccent));
  screen->globalTitle = Label(s, c, "GlobalTitle", "", at(kGlobalLeft, 0, -200, kColumn, 70), 44, kAccent);
  columns->globalTitle = screen->globalTitle;
  for (int i = 0; i < kLeaderboardRows; ++i) {
    // Row centres run from -290 for the first row to -1118 for the tenth.
    const float y = -290.0f - kRowStep * i;
    // Object names count from 1, while the row index passed to the screen counts from 0.
    const std::string n = std::to_string(i + 1);
    LeaderboardScreen::Row row;
    // The name reaches 39 above the row's centre and the date below it reaches 43 under, so a pair
    // takes 82 of the 92 between rows.
    row.player = local(Label(s, c, "Player" + n, "", at(kLocalLeft, 0, y + 14, 300, 50), kNameSize, kInk));
    row.player->alignment = TextAnchor::Left;
    row.date = local(Label(s, c, "Date" + n, "", at(kLocalLeft, 0, y - 26, 300, 34), 26, kInk));
    row.date->alignment = TextAnchor::Left;
    // Dates are in this list as well as in localColumn, so they can be handled apart from the
    // names and scores.
    columns->dates.push_back(row.date);
    row.score = local(Label(s, c, "Score" + n, "", at(kLocalLeft, 300, y, 140, 80), 46, kAccent));
    row.score->alignment = TextAnchor::Right;
    screen->rows.push_back(row);
    LeaderboardScreen::GlobalRow global;
    global.player = Label(s, c, "GlobalPlayer" + n, "", at(kGlobalLeft, 0, y, 300, 80), 40, kInk);
    global.player->alignment = TextAnchor::Left;
    global.score = Label(s, c, "GlobalScore" + n, "", at(kGlobalLeft, 300, y, 140, 80), 46, kAccent);
    global.score->alignment = TextAnchor::Right;
    // Rows are added in loop order, so the index captured by the listeners below is also the row's
    // position in globalRows.
    screen->globalRows.push_back(global);
    // A GLOBAL row, and this machine's best, is tapped to watch its run.
    for (Text* t : {global.player, global.score})
      t->gameObject().AddComponent<Button>()->onClick.AddPersistentListener([screen, i] { screen->WatchGlobal(i); });
    // Only the first local row gets buttons, as WatchLocalBest takes no index. Name and score each
    // carry one, so either can be tapped.
    if (i == 0)
      for (Text* t : {row.player, row.score})
        t->gameObject().AddComponent<Button>()->onClick.AddPersistentListener([screen] { screen->WatchLocalBest(); });
  }
  screen->emptyText = local(Label(s, c, "EmptyText", "", at(kLocalLeft, 0, -420, kColumn, 80), 34, kInk));
  screen->globalNote = Label(s, c, "GlobalNote", "", at(kGlobalLeft, 0, -270, kColumn, 60), 28, kInk);
  screen->playerBestText = Label(s, c, "PlayerBest", "", {{0.5f, 0}, {0, 290}, {900, 90}}, 56, kInk);
  // Between the best and Close, which sits a little lower for it: one line, clear of both where
  // text is raised to the smallest readable size.
  screen->watchHint = Label(s, c, "WatchHint", "", {{0.5f, 0}, {0, 212}, {900, 60}}, 34, kInk);
  Button* close = MakeButton(s, c, "CloseButton", "CLOSE", {{0.5f, 0}, {0, 100}, {400, 130}}, kAccent, 60);
  close->key = ButtonKey::Back;
  close->onClick.AddPersistentListener([panel] { panel->SetActive(false); });
  panel->SetActive(false);

  Button* open = MenuButton(s, ui, "LeaderboardButton", "SCORES", 0);
  open->gameObject().SetActive(false);  // shown once the player is signed in
  // Nothing here switches the button on again, so GoogleAuth is given the pointer to it.
  s.CreateObject("GoogleAuth")->AddComponent<GoogleAuth>()->leaderboardButton = open;
  return open;
}

// Fills the component with the text and link to share, and returns the button so that pressing it
// can also close the daily reward window.
Button* BuildSharing(Scene& s, UiManger* ui) {
  auto* sharing = s.CreateObject("ScreenshotSharing")->AddComponent<NativeAndroidScreenshotSharing>();
  // The menu row holds three 300-wide buttons centred at -340, 0 and 340, which leaves 40 between
  // neighbours.
  sharing->button = MenuButton(s, ui, "ShareButton", "SHARE", -340);
  sharing->subject = "Switchback";
  sharing->message = "Can you beat my score in Switchback?";
  sharing->url = Settings::Get("storePageUrl");
  return sharing->button;
}

// Hangs below the card, from 15 to 125 under its bottom edge, so it takes no room from the
// calendar. The buttons get no listeners here; they are only handed to the window.
void BuildDebugPanel(Scene& s, Transform* card, DailyRewardsInterface* window) {
  GameObject* debug = Box(s, card, "PanelDebug", {{0.5f, 0}, {0, -70}, {1000, 110}}, kShade, 30);
  Transform* d = &debug->transform;
  window->panelDebug = debug;
  window->buttonAdvanceDay = MakeButton(s, d, "AdvanceDay", "+1 DAY", {{0.5f, 0.5f}, {-375, 0}, {230, 90}}, kWarm, 36);
  window->buttonAdvanceHour = MakeButton(s, d, "AdvanceHour", "+1 HOUR", {{0.5f, 0.5f}, {-125, 0}, {230, 90}}, kWarm, 36);
  window->buttonReset = MakeButton(s, d, "Reset", "RESET", {{0.5f, 0.5f}, {125, 0}, {230, 90}}, kWarm, 36);
  window->buttonReloadScene = MakeButton(s, d, "ReloadScene", "RELOAD", {{0.5f, 0.5f}, {375, 0}, {230, 90}}, kWarm, 36);
}

// As large as the card and centred on it, so it covers the whole calendar while it shows. It
// starts hidden, with its text empty for the window to fill in.
void BuildRewardPanel(Scene& s, Transform* card, DailyRewardsInterface* window) {
  GameObject* panel = Box(s, card, "PanelReward", {{0.5f, 0.5f}, {0, 0}, {1000, 1040}}, kWhite, 60);
  Transform* p = &panel->transform;
  Label(s, p, "Title", "REWARD CLAIMED", {{0.5f, 1}, {0, -110}, {900, 110}}, 76, kInk);
  GameObject* picture = Box(s, p, "ImageReward", {{0.5f, 1}, {0, -360}, {260, 260}}, kClaim);
  window->imageReward = picture->GetComponent<Image>();
  window->textReward = Label(s, p, "TextReward", "", {{0.5f, 1}, {0, -600}, {940, 110}}, 70, kInk);
  window->buttonCloseReward = MakeButton(s, p, "ButtonCloseReward", "OK", {{0.5f, 0}, {0, 130}, {400, 140}}, kAccent, 64);
  window->buttonCloseReward->key = ButtonKey::Back;
  window->panelReward = panel;
  panel->SetActive(false);
}

// Entries in closers may be null and are skipped. The list is read only during this call, and the
// listeners keep no reference to it.
void BuildDailyRewards(Scene& s, UiManger* ui, std::initializer_list<Button*> closers) {
  GameObject* root = s.CreateObject(DailyRewards::kObjectName);
  // The calendar and its window share one object, which lets the listeners below get from
  // DailyRewards::instance() to the interface with GetComponent.
  auto* calendar = root->AddComponent<DailyRewards>();
  calendar->rewards = RewardList::Load(Assets::Path("rewards.json"));
  auto* window = root->AddComponent<DailyRewardsInterface>();
  window->dailyRewardTemplate = DailyRewardCellTemplate();

  GameObject* canvasObject = s.CreateObject("DailyRewardsCanvas", &root->transform);
  canvasObject->AddComponent<RectTransform>();
  window->canvas = canvasObject->AddComponent<Canvas>();
  window->canvas->sortingOrder = 10;  // over the menus
  // Between the menu's top row of buttons and the play button, which both stay in reach.
  GameObject* card = Box(s, &canvasObject->transform, "Card", {{0.5f, 1}, {0, -820}, {1000, 1040}}, kWhite, 60);
  Transform* c = &card->transform;
  Label(s, c, "Title", "DAILY REWARD", {{0.5f, 1}, {0, -90}, {880, 110}}, 80, kInk);
  window->buttonCloseWindow = MakeButton(s, c, "ButtonCloseWindow", "X", {{1, 1}, {-80, -80}, {100, 100}}, kWarm, 56);

  GameObject* scroll = s.CreateObject("RewardsScroll", c);
  auto* scrollRect = scroll->AddComponent<RectTransform>();
  // Equal anchors pin the area to one point, so sizeDelta is its real size and not a margin.
  scrollRect->anchorMin = scrollRect->anchorMax = {0.5f, 1};
  scrollRect->anchoredPosition = {0, -420};
  scrollRect->sizeDelta = {940, 560};
  window->scrollRect = scroll->AddComponent<ScrollRect>();
  GameObject* grid = s.CreateObject("RewardsGrid", &scroll->transform);
  grid->AddComponent<RectTransform>()->Stretch();
  window->dailyRewardsGroup = grid->AddComponent<GridLayoutGroup>();
  // Four columns take 4 * 210 + 3 * 20 = 900 of the 940 width. Two rows with the top padding take
  // 540 of the 560 height; a third would need 810 and has to be scrolled to. The cell size must
  // match the one in DailyRewardCellTemplate.
  window->dailyRewardsGroup->cellSize = {210, 250};
  window->dailyRewardsGroup->spacing = {20, 20};
  window->dailyRewardsGroup->columns = 4;
  window->dailyRewardsGroup->paddingTop = 20;
  window->scrollRect->content = grid;

  window->textTimeDue = Label(s, c, "TextTimeDue", "", {{0.5f, 1}, {0, -760}, {960, 80}}, 44, kInk);
  window->buttonClaim = MakeButton(s, c, "ButtonClaim", "CLAIM", {{0.5f, 0}, {0, 120}, {520, 140}}, kAccent, 64);
  // Shares its rectangle with the claim button, so the two must not show together, and moving one
  // means moving the other.
  window->buttonClose = MakeButton(s, c, "ButtonClose", "CLOSE", {{0.5f, 0}, {0, 120}, {520, 140}}, kAccent, 64);
  window->buttonCloseWindow->key = window->buttonClose->key = ButtonKey::Back;
  BuildRewardPanel(s, c, window);
  BuildDebugPanel(s, c, window);

  Button* open = MenuButton(s, ui, "DailyRewardButton", "DAILY", 340);
  // Captures nothing, because the reward object outlives a reload and the window built by this
  // call need not be the one in use. Without an instance or an interface the click does nothing.
  open->onClick.AddPersistentListener([] {
    if (DailyRewards* rewards = DailyRewards::instance())
      if (auto* daily = rewards->GetComponent<DailyRewardsInterface>()) daily->Open();
  });
  // The window belongs to the menu: starting a run, opening another panel or sharing the screen
  // closes it (the shared picture and the banner's note then show the game).
  for (Button* other : closers)
    if (other) other->onClick.AddPersistentListener([] {
      // Runs on each press of these buttons, whether or not the window is open.
      if (DailyRewards* rewards = DailyRewards::instance())
        if (auto* daily = rewards->GetComponent<DailyRewardsInterface>()) daily->Close();
    });
  s.CreateObject("IntegrationDailyRewards")->AddComponent<IntegrationDailyRewards>();
}

}  // namespace

// Gives back a function that builds a new cell on each call. The cell has no parent, so whoever
// calls it must place it in the grid.
Template DailyRewardCellTemplate() {
  return [](Scene& s) {
    GameObject* cell = Box(s, nullptr, "DailyRewardCell", {{0.5f, 0.5f}, {0, 0}, {210, 250}}, kLater, 30);
    // The background shows as a frame round a paper card, so the picture stays visible in every state.
    GameObject* paper = Box(s, &cell->transform, "Paper", {{0.5f, 0.5f}, {0, 0}, {186, 226}}, kPaper, 22);
    Transform* p = &paper->transform;
    auto* ui = cell->AddComponent<DailyRewardUI>();
    ui->showRewardName = false;
    // This is the outer box's image. The paper covers all but 12 units on each side, so a colour
    // set here shows only as the frame.
    ui->imageRewardBackground = cell->GetComponent<Image>();
    ui->textDay = Label(s, p, "TextDay", "", {{0.5f, 1}, {0, -36}, {186, 56}}, 40, kInk);
    ui->imageReward = Box(s, p, "ImageReward", {{0.5f, 0.5f}, {0, 4}, {110, 110}}, kLater)->GetComponent<Image>();
    ui->textReward = Label(s, p, "TextReward", "", {{0.5f, 0}, {0, 34}, {186, 56}}, 44, kAccent);
    ui->colorClaim = kClaim;
    return cell;
  };
}

void BuildServices(Scene& s, Transform* canvas, UiManger* ui) {
  s.CreateObject("FirebaseAnalytics")->AddComponent<FirebaseAnalytics>();
  s.CreateObject("NotificationManager")->AddComponent<notificationManager>();
  Button* share = BuildSharing(s, ui);
  Button* leaderboard = BuildLeaderboard(s, canvas, ui);
  // Found by name, so the settings layout must have run before this and the name must match there.
  // If it is not found, the null goes into the list and is skipped.
  GameObject* settings = s.FindObjectByName("SettingsButton");
  Button* settingsButton = settings ? settings->GetComponent<Button>() : nullptr;
  BuildDailyRewards(s, ui, {ui->playButton, ui->shopButton, ui->creditButton, leaderboard, settingsButton, share});
}

}  // namespace sb
