// Where the player stands in the shop: the balance, kept current, and which ball is in use.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/game_object.h"
#include "engine/scene.h"
#include "engine/transform.h"
#include "engine/ui_button.h"
#include "engine/ui_text.h"
#include "progress/ball.h"
#include "tests/support/game_fixture.h"
#include "ui/ui_manger.h"

namespace sb::test {
namespace {

class ShopScreenTest : public RunFixture {
 protected:
  void SetUp() override {
    WriteSaveFile(R"({"diamonds": 5000, "score": 0, "balls": [], "color": {"r": 0, "g": 0, "b": 0, "a": 0}})");
    RunFrames(3);
    ClickButton(Ui()->shopButton);
    RunFrames(20);
  }
  std::vector<GameObject*> Entries() {
    std::vector<GameObject*> out;
    for (Transform* t : Session().scene().FindObjectByName("ShopGrid")->transform.children()) out.push_back(&t->gameObject());
    return out;
  }
  std::string Balance() { return Session().scene().FindObjectByName("ShopPanel")->Find("Card/Balance")->GetComponent<Text>()->text; }
  // The entries whose in-use mark shows, by position in the grid.
  std::vector<size_t> Marked() {
    std::vector<size_t> out;
    std::vector<GameObject*> entries = Entries();
    for (size_t i = 0; i < entries.size(); ++i)
      if (entries[i]->Find("InUse")->activeInHierarchy()) out.push_back(i);
    return out;
  }
  void Click(size_t entry) {
    Entries()[entry]->GetComponent<Button>()->Click();  // headless, the grid is not laid out
    RunFrames(2);
  }
};

TEST_F(ShopScreenTest, ShowsTheBalanceAndMarksTheOwnedBallInUse) {
  EXPECT_EQ(Balance(), "Diamonds : 5000");
  EXPECT_TRUE(Marked().empty()) << "no ball owned: every entry keeps the grey template";

  const uint32_t first = Entries()[0]->GetComponentInChildren<Ball>()->ballData->Cost();
  Click(0);
  EXPECT_EQ(Balance(), "Diamonds : " + std::to_string(5000 - first));
  EXPECT_EQ(Marked(), std::vector<size_t>{0});

  Click(2);
  EXPECT_EQ(Marked(), std::vector<size_t>{2}) << "the ball bought last is the one in use";
  Click(0);
  EXPECT_EQ(Marked(), std::vector<size_t>{0}) << "an owned ball put back on";
  Click(5);  // too dear now: refused, nothing changes hands
  EXPECT_EQ(Marked(), std::vector<size_t>{0});
}

}  // namespace
}  // namespace sb::test
