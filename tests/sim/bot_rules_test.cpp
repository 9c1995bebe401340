// The bots play as a person can: a thousand runs of each, from the press on Play through the
// first turns and on (where a finger is asked to tap again at once), every one keeps to the
// leaderboard server's rules. Their runs are what `sim --signed ... submit` sends.
#include <gtest/gtest.h>

#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "sim/sim_batch.h"
#include "sim/sim_options.h"
#include "tests/engine/log_capture.h"
#include "tests/engine/temp_folder.h"

namespace sb::test {
namespace {

struct BotCase {
  const char* name;
  std::vector<std::string> args;
};

void PrintTo(const BotCase& c, std::ostream* out) { *out << c.name; }

class BotRulesTest : public testing::TestWithParam<BotCase> {};

TEST_P(BotRulesTest, AThousandRunsEachKeepToTheBoardsRules) {
  LogCapture quiet;
  TempFolder temp;
  std::vector<std::string> args = {"--runs", "1000", "--rules", "--clock", "2026-12-24T10:00:00",
                                   "--data-dir", (temp / "data").string()};
  args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
  SimParse parse = ParseSimOptions(args);
  ASSERT_TRUE(parse.options) << parse.error;
  std::string out = (temp / "batch.txt").string();
  std::FILE* file = std::fopen(out.c_str(), "w");
  ASSERT_EQ(SimBatch(*parse.options).Run(file), 0);
  std::fclose(file);

  std::vector<std::string> lines;
  std::string text = TempFolder::ReadText(out);
  for (size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
    lines.push_back(text.substr(at, end - at));
  ASSERT_EQ(lines.size(), 1001u);
  int passed = 0;
  for (size_t k = 0; k + 1 < lines.size(); ++k) {
    nlohmann::json run = nlohmann::json::parse(lines[k], nullptr, false);
    ASSERT_TRUE(run.is_object()) << lines[k];
    if (run["rules"] == "pass")
      ++passed;
    else
      ADD_FAILURE() << "seed " << k + 1 << ": " << run["rules"];
  }
  EXPECT_EQ(passed, 1000);
  EXPECT_EQ(nlohmann::json::parse(lines.back())["rulesRefused"], 0) << lines.back();
}

// Short runs: the start (the press on Play, then a tap at once where the path turns at once) and
// the first corners are where a bot's taps come closest together.
INSTANTIATE_TEST_SUITE_P(
    Bots, BotRulesTest,
    testing::Values(BotCase{"Human", {"--bot", "human", "--frames", "240"}},
                    BotCase{"Perfect", {"--autoplay", "--frames", "240"}}),
    [](const testing::TestParamInfo<BotCase>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace sb::test
