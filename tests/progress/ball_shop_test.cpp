// The ball shop: the catalogue in price order, buying, using an owned ball, what is written and
// when, the owned look, and catalogue files that cannot be read.
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/data_folders.h"
#include "engine/assets.h"
#include "engine/event.h"
#include "engine/game_object.h"
#include "engine/json_file.h"
#include "engine/log.h"
#include "engine/material.h"
#include "engine/math.h"
#include "engine/mesh_renderer.h"
#include "engine/preference_store.h"
#include "engine/scene.h"
#include "engine/transform.h"
#include "engine/ui_button.h"
#include "engine/ui_image.h"
#include "engine/ui_text.h"
#include "progress/ball.h"
#include "progress/player_data.h"
#include "progress/shop_manager.h"
#include "tests/engine/log_capture.h"
#include "tests/engine/scene_fixture.h"
#include "tests/engine/temp_folder.h"
#include "ui/ui_manger.h"

namespace sb::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kNotEnough = "Not enough diamonds, earn more by watching ads...";
constexpr float kTemplateBackingAlpha = 0.5f;  // neither of the two values ownership sets
const Color kRed{1, 0, 0, 1}, kBlue{0, 0, 1, 1};

// Counts the saves of a file: each is written beside it under a fresh temporary name and renamed
// into place. The temporary names differ, so the kernel never folds two saves into one event.
class SaveWatch {
 public:
  // Non-blocking, so that Count can drain the queue and return; a blocking read would wait for a
  // save that may not come.
  explicit SaveWatch(const fs::path& folder) : fd_(inotify_init1(IN_NONBLOCK)) {
    // IN_MOVED_FROM reports the name a file is renamed away from, here the temporary one. Only
    // renames after this point are seen, so the watch has to exist before the action being
    // counted.
    inotify_add_watch(fd_, folder.c_str(), IN_MOVED_FROM);
  }
  ~SaveWatch() { close(fd_); }
  // The destructor closes the descriptor, so a copy would close it a second time.
  SaveWatch(const SaveWatch&) = delete;
  SaveWatch& operator=(const SaveWatch&) = delete;

  // Saves of that file since the last call.
  int Count(const std::string& name) {
    // Events are read in place through a cast pointer, so the buffer needs the alignment of
    // inotify_event.
    alignas(inotify_event) char buffer[4096];
    int n = 0;
    // Reads until the queue is empty, when read returns -1. The events are consumed, so a second
    // call starts from zero.
    for (ssize_t got; (got = read(fd_, buffer, sizeof buffer)) > 0;)
      for (char* p = buffer; p < buffer + got;) {
        auto* e = reinterpret_cast<inotify_event*>(p);
        // Matches part of the name, since the temporary name contains the final one with more
        // around it. An event with len 0 carries no name and is skipped.
        if (e->len && std::string(e->name).find(name) != std::string::npos) ++n;
        // Records vary in length: a fixed header, then len bytes of padded name.
        p += sizeof(inotify_event) + e->len;
      }
    return n;
  }

 private:
  int fd_;
};

// A small entry like the shop's: a backing image and the click target, with the ball picture
// (carrying the Ball) and the price as children.
GameObject* Entry(Scene& s) {
  GameObject* root = s.CreateObject("Entry");
  auto* backing = root->AddComponent<Image>();
  backing->color = Color{0.8f, 0.9f, 1, kTemplateBackingAlpha};
  auto* button = root->AddComponent<Button>();
  GameObject* picture = s.CreateObject("Picture", &root->transform);
  // A sprite unlike the "ball" that WriteBall puts in the catalogue, so a test can tell whether an
  // entry shows the owned look.
  picture->AddComponent<Image>()->sprite = Sprite{"silhouette"};
  Text* price = s.CreateObject("Price", &root->transform)->AddComponent<Text>();
  // The Ball sits on the picture, not on the root, which is why Entries searches below each child
  // of the grid.
  auto* ball = picture->AddComponent<Ball>();
  ball->priceText = price;
  ball->button = button;
  ball->parentImage = backing;
  return root;
}

// The progress store on the player ball, the menus' banner and HUD label, and the shop: its
// manager and a panel holding the grid. Catalogue files go to a folder of their own.
class ShopTest : public SceneFixture {
 protected:
  // Preferences, data folders, the asset root and the Ball events are shared by the whole process,
  // so each test points them at its own temporary folder and the destructor puts them back. The
  // balls folder is made here so that a test with no catalogue files still has a folder to list.
  ShopTest() {
    PlayerPrefs::Close();
    DataFolders::Configure(temp / "data", temp / "cache");
    fs::create_directories(temp / "data");
    fs::create_directories(temp / "assets" / "balls");
    Assets::SetRoot(temp / "assets");
    // The callback captures this, so the token is kept and the destructor unsubscribes; a later
    // test's purchase would otherwise call into a destroyed fixture.
    purchasedToken = Ball::BallPurchased().Subscribe([this](const std::string& id, uint32_t cost) {
      purchases.push_back(id + ":" + std::to_string(cost));
    });
    failToken = Ball::BallPurchaseFail().Subscribe([this] { ++fails; });
  }
  ~ShopTest() override {
    Ball::BallPurchased().Unsubscribe(purchasedToken);
    Ball::BallPurchaseFail().Unsubscribe(failToken);
    Assets::SetRoot(defaultAssets);
    DataFolders::Reset();
    PlayerPrefs::Close();
  }

  // Has to run before Open, which fills the grid once. The sprite is "ball" for each id, the value
  // the owned look is checked against.
  void WriteBall(const std::string& id, uint32_t cost, Color c) const {
    TempFolder::WriteText(temp / "assets" / "balls" / ("ball_" + id + ".json"),
                          "{\"cost\": " + std::to_string(cost) + ", \"color\": {\"r\": " + std::to_string(c.r) +
                              ", \"g\": " + std::to_string(c.g) + ", \"b\": " + std::to_string(c.b) +
                              ", \"a\": " + std::to_string(c.a) + "}, \"id\": \"" + id + "\", \"sprite\": \"ball\"}");
  }
  // Call before Open too: the store reads the file as the scene starts, not when a ball is
  // clicked.
  void WriteSave(const std::string& json) const { TempFolder::WriteText(SaveFile(), json); }
  fs::path SaveFile() const { return temp / "data" / "PlayerData.json"; }

  // Builds the scene and runs the frames the shop needs: the manager's first frame fills the grid,
  // the entries' own first frames come on the next one.
  void Open() {
    scene.BeginBuild();
    GameObject* player = scene.CreateObject("Player");
    player->AddComponent<MeshRenderer>()->material = MakeMaterial(Color::Black());
    store = player->AddComponent<PlayerData>();
    // The menus' operations the shop calls, without the rest of the menus running.
    ui = scene.CreateObject("UiManger")->AddComponent<UiManger>();
    ui->SetEnabled(false);
    ui->errorRoot = scene.CreateObject("ErrorRoot");
    ui->erroText = ui->errorRoot->AddComponent<Text>();
    ui->errorRoot->SetActive(false);
    ui->HighLabel = scene.CreateObject("HighLabel")->AddComponent<Text>();
    panel = scene.CreateObject("ShopPanel");
    grid = scene.CreateObject("ShopGrid", &panel->transform);
    auto* manager = scene.CreateObject("ShopManager")->AddComponent<ShopManager>();
    // The manager is given the Entry function itself and gets a new set of objects for each ball
    // by calling it.
    manager->entryTemplate = Entry;
    manager->shop = grid;
    scene.EndBuild();
    Frames(2);
  }

  // Follows the order of the grid's children, which is the order shown to the player; the price
  // order test relies on that.
  std::vector<Ball*> Entries() const {
    std::vector<Ball*> out;
    for (Transform* child : grid->transform.children())
      out.push_back(child->gameObject().GetComponentInChildren<Ball>(true));
    return out;
  }
  // Returns null for an id not in the grid. The tests use the result at once, so the ball must
  // have been written before Open.
  Ball* EntryWithId(const std::string& id) const {
    for (Ball* b : Entries())
      if (b->ballData->Id() == id) return b;
    return nullptr;
  }
  void Click(Ball* b) { b->button->Click(); }
  // Hiding and showing the panel is the step after which an owned entry's backing turns opaque;
  // the first opening leaves it alone.
  void ShowShopAgain() {
    panel->SetActive(false);
    panel->SetActive(true);
  }

  LogCapture log;
  TempFolder temp;
  // Member initialisers run before the constructor body, so this holds the root from before
  // SetRoot changes it.
  fs::path defaultAssets = Assets::Root();
  PlayerData* store = nullptr;
  UiManger* ui = nullptr;
  GameObject* panel = nullptr;
  GameObject* grid = nullptr;
  // Each purchase as "id:cost", for example "red:1500", so one comparison checks both event
  // arguments and the number of events.
  std::vector<std::string> purchases;
  int fails = 0;
  EventToken purchasedToken, failToken;
};

struct OrderCase {
  const char* name;
  std::vector<uint32_t> prices;  // in file order
  std::vector<std::string> shown;
};

class ShopOrderTest : public ShopTest, public testing::WithParamInterface<OrderCase> {};

TEST_P(ShopOrderTest, EntriesAreClonedCheapestFirst) {
  const OrderCase& c = GetParam();
  // Names the balls a, b, c in the order given: {1800, 1500, 2100} makes a cost 1800 and b 1500,
  // so b has to come first in the grid.
  for (size_t i = 0; i < c.prices.size(); ++i) WriteBall(std::string(1, char('a' + i)), c.prices[i], kRed);
  Open();
  std::vector<std::string> shown;
  // No save file is written, so nothing is owned and each entry still shows its price; an owned
  // one would show an empty text.
  for (Ball* b : Entries()) shown.push_back(b->priceText->text);
  EXPECT_EQ(shown, c.shown);
}

// EqualPrices makes sure two balls at one price are both kept, and Empty that a folder without
// files gives an empty grid.
INSTANTIATE_TEST_SUITE_P(Catalogues, ShopOrderTest,
                         testing::Values(OrderCase{"Unsorted", {1800, 1500, 2100}, {"1500", "1800", "2100"}},
                                         OrderCase{"AlreadySorted", {1500, 1800}, {"1500", "1800"}},
                                         OrderCase{"EqualPrices", {1500, 1500}, {"1500", "1500"}},
                                         OrderCase{"Empty", {}, {}}),
                         [](const testing::TestParamInfo<OrderCase>& i) { return i.param.name; });

struct BuyCase {
  const char* name;
  uint32_t balance;
  bool bought;
};

class ShopBuyTest : public ShopTest, public testing::WithParamInterface<BuyCase> {};

TEST_P(ShopBuyTest, BuysWithEnoughAndRefusesOneShort) {
  const BuyCase& c = GetParam();
  WriteBall("red", 1500, kRed);
  WriteSave("{\"diamonds\": " + std::to_string(c.balance) + "}");
  std::string before = TempFolder::ReadText(SaveFile());
  Open();
  // Started after Open, so only saves caused by the click are counted.
  SaveWatch saves(temp / "data");
  // at() throws on an empty grid, where [] would read past the end.
  Ball* entry = Entries().at(0);
  Click(entry);

  uint32_t left = c.bought ? c.balance - 1500 : c.balance;
  EXPECT_EQ(store->diamonds, left);
  EXPECT_EQ(entry->isPurchased, c.bought);
  if (c.bought) {
    // CanSpendDiamonds saves the reduced balance by itself, and adding the ball with its colour
    // saves again.
    EXPECT_EQ(saves.Count("PlayerData.json"), 2) << "the spend, then the ball and its colour";
    Data saved;
    ASSERT_EQ(ReadJsonFile(SaveFile(), saved), JsonFileStatus::Ok);
    EXPECT_EQ(saved.diamonds, left);
    EXPECT_EQ(saved.balls, std::vector<std::string>{"red"});
    EXPECT_EQ(saved.color, kRed);
    EXPECT_EQ(store->Material()->color, kRed);
    EXPECT_EQ(purchases, std::vector<std::string>{"red:1500"});
    EXPECT_EQ(fails, 0);
    EXPECT_EQ(entry->priceText->text, "");
    // A purchase makes the backing opaque at once, unlike a ball already owned when the shop first
    // opens, which keeps the template's alpha.
    EXPECT_EQ(entry->parentImage->color.a, 1);
    EXPECT_EQ(entry->image->sprite, Sprite{"ball"});
    EXPECT_EQ(entry->image->color, kRed);
    EXPECT_EQ(ui->HighLabel->text, std::to_string(left));
    EXPECT_FALSE(ui->errorRoot->activeSelf());
  } else {
    EXPECT_EQ(saves.Count("PlayerData.json"), 0);
    EXPECT_EQ(TempFolder::ReadText(SaveFile()), before);
    EXPECT_TRUE(ui->errorRoot->activeSelf());
    EXPECT_EQ(ui->erroText->text, kNotEnough);
    EXPECT_EQ(fails, 1);
    EXPECT_TRUE(purchases.empty());
    EXPECT_EQ(entry->priceText->text, "1500");
    EXPECT_EQ(entry->parentImage->color.a, 0);
    EXPECT_EQ(entry->image->sprite, Sprite{"silhouette"});
    // The save names no colour, so the ball wears the default one, and a refused purchase must
    // leave it so.
    EXPECT_EQ(store->Material()->color, Color{});
  }
}

// Both sides of the limit for a price of 1500: a balance of 1500 buys and leaves 0, while 1499 is
// refused and stays 1499.
INSTANTIATE_TEST_SUITE_P(Balances, ShopBuyTest,
                         testing::Values(BuyCase{"ExactlyEnough", 1500, true}, BuyCase{"OneShort", 1499, false}),
                         [](const testing::TestParamInfo<BuyCase>& i) { return i.param.name; });

// The file stores red while blue is owned. Clicking blue changes the material only, so the record
// on disk keeps red.
TEST_F(ShopTest, OwnedEntryRecoloursTheBallAndNothingElse) {
  WriteBall("red", 1500, kRed);
  WriteBall("blue", 1800, kBlue);
  WriteSave(R"({"diamonds": 5000, "balls": ["blue"], "color": {"r": 1, "g": 0, "b": 0, "a": 1}})");
  std::string before = TempFolder::ReadText(SaveFile());
  Open();
  SaveWatch saves(temp / "data");
  Ball* blue = EntryWithId("blue");
  ASSERT_TRUE(blue->isPurchased);
  EXPECT_EQ(blue->priceText->text, "");
  Click(blue);
  EXPECT_EQ(store->Material()->color, kBlue);
  EXPECT_EQ(store->diamonds, 5000u);
  EXPECT_TRUE(purchases.empty());
  EXPECT_EQ(fails, 0);
  EXPECT_EQ(saves.Count("PlayerData.json"), 0);
  EXPECT_EQ(TempFolder::ReadText(SaveFile()), before) << "the next start shows the stored colour again";
}

// Buying red takes the balance from 1500 to 0 and stores red. Using blue afterwards recolours the
// ball without a save, so screen and file differ on purpose.
TEST_F(ShopTest, BallBoughtLastKeepsItsColourInTheFileAfterAnOwnedOneIsUsed) {
  WriteBall("red", 1500, kRed);
  WriteBall("blue", 1800, kBlue);
  WriteSave(R"({"diamonds": 1500, "balls": ["blue"]})");
  Open();
  Click(EntryWithId("red"));
  Click(EntryWithId("blue"));
  EXPECT_EQ(store->Material()->color, kBlue);
  Data saved;
  ASSERT_EQ(ReadJsonFile(SaveFile(), saved), JsonFileStatus::Ok);
  EXPECT_EQ(saved.color, kRed);
}

TEST_F(ShopTest, OwnedLookKeepsTheTemplateAlphaAtFirstAndIsOpaqueWhenShownAgain) {
  WriteBall("red", 1500, kRed);
  WriteBall("blue", 1800, kBlue);
  WriteSave(R"({"balls": ["blue"]})");
  Open();
  Ball* owned = EntryWithId("blue");
  Ball* other = EntryWithId("red");
  // On first opening the entry takes its sprite and colour from ownership, but its backing stays
  // at the template's 0.5. An entry not owned goes to 0 straight away.
  EXPECT_EQ(owned->parentImage->color.a, kTemplateBackingAlpha);
  EXPECT_EQ(owned->image->sprite, Sprite{"ball"});
  EXPECT_EQ(owned->image->color, kBlue);
  EXPECT_TRUE(owned->image->preserveAspect);
  EXPECT_EQ(other->parentImage->color.a, 0);

  ShowShopAgain();
  EXPECT_EQ(owned->parentImage->color.a, 1);
  EXPECT_EQ(owned->parentImage->color.r, 0.8f) << "only the alpha changes";
  EXPECT_EQ(other->parentImage->color.a, 0);
}

TEST_F(ShopTest, UnreadableCatalogueFileIsNamedAndLeftOut) {
  WriteBall("red", 1500, kRed);
  WriteBall("blue", 1800, kBlue);
  // Two kinds of bad file: this one stops in the middle and is not JSON at all, the next is valid
  // JSON with a word where the price needs a number.
  TempFolder::WriteText(temp / "assets" / "balls" / "ball_broken.json", "{\"cost\": 1200, \"color\": ");
  TempFolder::WriteText(temp / "assets" / "balls" / "ball_wrong.json", R"({"cost": "cheap", "id": "w"})");
  Open();
  EXPECT_TRUE(log.Has(LogLevel::Error, {"ball_broken.json"}));
  EXPECT_TRUE(log.Has(LogLevel::Error, {"ball_wrong.json"}));
  std::vector<std::string> ids;
  for (Ball* b : Entries()) ids.push_back(b->ballData->Id());
  // The good files still come out cheapest first, with no gap or blank entry for the bad ones.
  EXPECT_EQ(ids, (std::vector<std::string>{"red", "blue"}));
  EXPECT_TRUE(fs::exists(temp / "assets" / "balls" / "ball_broken.json")) << "shipped data is never moved";
}

}  // namespace
}  // namespace sb::test
