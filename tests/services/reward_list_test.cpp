// The daily reward list asset: the shipped one, and unusable ones falling back to the built-in week.
#include <gtest/gtest.h>

#include "engine/assets.h"
#include "services/reward_list.h"
#include "tests/engine/log_capture.h"
#include "tests/engine/temp_folder.h"
#include "engine/log.h"

namespace sb {
namespace {

// Runs reward lists through RewardList::Load and checks the returned days together with the log.
// The shipped asset must give seven days without an error line. Each row of the table further down
// puts one unusable file, or none at all, into a fresh temporary folder; loading it must give a
// list as long as RewardList::BuiltIn() and an error that names both the file and the problem.
TEST(RewardListTest, TheShippedListIsAWeekOfDiamonds) {
  test::LogCapture log;
  std::vector<Reward> week = RewardList::Load(Assets::Path("rewards.json"));
  // Asserted rather than expected, because the checks below index week[0], which an empty list
  // does not have.
  ASSERT_EQ(week.size(), 7u);
  EXPECT_EQ(week[0].unit, "Diamonds");
  EXPECT_EQ(week[0].reward, 10);
  EXPECT_EQ(week[0].sprite.name, "diamond");
  EXPECT_EQ(log.Count(LogLevel::Error), 0u);
}

struct BadList {
  const char* name;
  const char* text;  // null: no file
  // A piece the error line must contain, not the whole line. A wrongly typed amount is named by
  // its zero-based path, days[0].reward, while a negative amount in the second entry is named "day
  // 2", counted from one.
  const char* problem;
};

class BadRewardListTest : public testing::TestWithParam<BadList> {};

TEST_P(BadRewardListTest, FallsBackToTheBuiltInWeekWithAnErrorLine) {
  test::LogCapture log;
  test::TempFolder temp;
  std::filesystem::path file = temp / "rewards.json";
  if (GetParam().text) test::TempFolder::WriteText(file, GetParam().text);
  std::vector<Reward> rewards = RewardList::Load(file);
  EXPECT_EQ(rewards.size(), RewardList::BuiltIn().size());
  EXPECT_TRUE(log.Has(LogLevel::Error, {"rewards.json", GetParam().problem})) << log.lines.size();
  if (GetParam().text) {
    EXPECT_TRUE(std::filesystem::exists(file)) << "a shipped asset is never renamed";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Files, BadRewardListTest,
    testing::Values(BadList{"Missing", nullptr, "cannot be read"}, BadList{"NotJson", "{days: [", "not valid JSON"},
                    BadList{"AmountIsText", R"({"days": [{"unit": "Diamonds", "reward": "ten"}]})", "days[0].reward"},
                    BadList{"Negative", R"({"days": [{"unit": "Diamonds", "reward": 5}, {"unit": "Diamonds", "reward": -5}]})", "day 2"},
                    BadList{"NoDays", R"({"days": []})", "no days"}),
    [](const testing::TestParamInfo<BadList>& i) { return i.param.name; });

}  // namespace
}  // namespace sb
