#include "scene/shop_layout.h"

#include "progress/ball.h"
#include "progress/shop_manager.h"
#include "ui/balance_label.h"
#include "ui/ball_in_use_mark.h"
#include "scene/ui_factory.h"
#include "scene/ui_palette.h"
#include "ui/pop_up_transition.h"
#include "ui/ui_manger.h"
#include "engine/game_object.h"
#include "engine/math.h"
#include "engine/scene.h"
#include "engine/transform.h"
#include "engine/ui_button.h"
#include "engine/ui_grid_layout.h"
#include "engine/ui_image.h"
#include "engine/ui_rect_transform.h"
#include "engine/ui_text.h"

namespace sb {

using namespace ui_factory;
using namespace palette;

namespace {

const Color kOwnedBacking = Color::FromBytes(205, 232, 245, 255);
const Color kUnownedBall = Color::FromBytes(214, 214, 222, 255);  // a grey ball until it is bought
constexpr Vec2 kCell{200, 250};

GameObject* BuildGrid(Scene& s, Transform* card) {
  GameObject* grid = s.CreateObject("ShopGrid", card);
  auto* rect = grid->AddComponent<RectTransform>();
  rect->anchorMin = rect->anchorMax = {0.5f, 1};
  rect->anchoredPosition = {0, -810};
  rect->sizeDelta = {900, 900};
  auto* layout = grid->AddComponent<GridLayoutGroup>();
  layout->cellSize = kCell;
  layout->spacing = {20, 20};
  layout->columns = 4;
  return grid;
}

}  // namespace

// Each call of the returned function builds a new entry with no parent, so it has to be attached
// to the grid afterwards.
Template ShopEntryTemplate() {
  return [](Scene& s) {
    GameObject* entry = Box(s, nullptr, "BallEntry", {{0.5f, 0.5f}, {0, 0}, kCell}, kOwnedBacking, 36);
    auto* button = entry->AddComponent<Button>();
    // The picture spans -50 to 100 around the entry's centre and the price -120 to -64, so both
    // fit the 250-high cell without touching.
    GameObject* picture = Box(s, &entry->transform, "BallImage", {{0.5f, 0.5f}, {0, 25}, {150, 150}}, kUnownedBall);
    picture->GetComponent<Image>()->sprite = Sprite{"ball"};
    Text* price = Label(s, &entry->transform, "Price", "", {{0.5f, 0.5f}, {0, -92}, {200, 56}}, 44, kInk);
    auto* ball = picture->AddComponent<Ball>();
    ball->priceText = price;
    ball->button = button;
    ball->parentImage = entry->GetComponent<Image>();
    // The ball in use wears a frame and says so where an unowned ball shows its price.
    GameObject* mark = Box(s, &entry->transform, "InUse", {{0.5f, 0.5f}, {0, 0}, {kCell.x + 12, kCell.y + 12}}, kAccent, 42);
    mark->GetComponent<Image>()->frameWidth = 10;
    // The mark covers the entire entry, so it must let taps through to the button below.
    mark->GetComponent<Image>()->raycastTarget = false;
    Label(s, &mark->transform, "Label", "IN USE", {{0.5f, 0.5f}, {0, -92}, {200, 56}}, 38, kAccent);
    mark->SetActive(false);
    // Sits on the entry because the mark it refers to starts inactive.
    auto* inUse = entry->AddComponent<BallInUseMark>();
    inUse->ball = ball;
    inUse->mark = mark;
    return entry;
  };
}

void BuildShop(Scene& s, Transform* canvas, UiManger* ui) {
  GameObject* panel = Panel(s, canvas, "ShopPanel", kShade);
  GameObject* card = Box(s, &panel->transform, "Card", {{0.5f, 0.5f}, {0, 40}, {960, 1360}}, kWhite, 60);
  card->transform.localScale = Vec3::Zero();  // grown by the panel's transition when it opens
  Transform* c = &card->transform;
  Label(s, c, "Title", "SHOP", {{0.5f, 1}, {0, -100}, {900, 120}}, 90, kInk);
  Label(s, c, "Balance", "", {{0.5f, 1}, {0, -190}, {900, 70}}, 56, kAccent)->gameObject().AddComponent<BalanceLabel>();
  // Room for two lines: the hint wraps where text is raised to the smallest readable size (a
  // phone held sideways). The grid sits below it; the card and its buttons stay where they were,
  // clear of the message banner above.
  Label(s, c, "Hint", "Tap a ball to buy it, or to use one you own", {{0.5f, 1}, {0, -290}, {900, 130}}, 36, kInk);
  GameObject* grid = BuildGrid(s, c);
  Button* close = MakeButton(s, c, "CloseButton", "CLOSE", {{0.5f, 0}, {0, 110}, {400, 130}}, kAccent, 60);
  close->key = ButtonKey::Back;
  close->onClick.AddPersistentListener([panel] { panel->SetActive(false); });
  panel->AddComponent<PopUpTransition>()->gameObjects = {card};
  panel->SetActive(false);

  auto* manager = s.CreateObject("ShopManager")->AddComponent<ShopManager>();
  manager->entryTemplate = ShopEntryTemplate();
  manager->shop = grid;
  ui->shopButton->onClick.AddPersistentListener([panel] { panel->SetActive(true); });
}

}  // namespace sb
