// The browser's leaderboard file: the same page as the desktop's database gives, kept across
// launches, capped in size, and a bad file kept aside.
#include "sdk/services/json_game_services.h"

#include <gtest/gtest.h>

#include "engine/time.h"
#include "tests/engine/log_capture.h"
#include "tests/engine/temp_folder.h"
#include "engine/log.h"

namespace sb {
namespace {

// Reports scores through one object and often reads them back through a new one on the same file,
// so the checks cover what was saved and not just what was held in memory. The fixture fixes the
// clock, which makes row times exact, and records the log, so a test can tell a clean load from a
// rejected file.
class JsonGameServicesTest : public testing::Test {
 protected:
  void SetUp() override {
    Time::Reset();
    Time::SetWallClockStart(1700000000);
  }
  std::filesystem::path File() const { return temp / JsonGameServices::kFileName; }
  static void Report(JsonGameServices& board, int64_t score, const std::string& id = "board") {
    // The outcome is a local read right after the call, so the callback has to run before
    // ReportScore returns.
    bool outcome = false;
    board.ReportScore(score, id, [&](bool ok) { outcome = ok; });
    EXPECT_TRUE(outcome);
  }
  test::LogCapture log;
  test::TempFolder temp;
};

TEST_F(JsonGameServicesTest, ReportsOutliveTheSessionAndThePageHasTheBestTenAndThePlayersRank) {
  {
    JsonGameServices other(File(), "ann");
    for (int64_t s : {50, 40, 30}) Report(other, s);
  }
  JsonGameServices board(File(), "bob");
  bool signedIn = false;
  board.Authenticate([&](bool ok) { signedIn = ok; });
  EXPECT_TRUE(signedIn && board.IsAuthenticated());
  // With Ann's three rows the order is 50, 40, 35, 30, 7, 6, 5, 4, 3, 2, 1, 0: Bob's best is
  // third, and 2 is the tenth and last on the page.
  for (int64_t s : {0, 35, 7, 1, 2, 3, 4, 5, 6}) Report(board, s);
  // Would lead the page if leaderboards were mixed.
  Report(board, 99, "another board");
  LeaderboardPage page = JsonGameServices(File(), "bob").LoadPage("board", 10);
  ASSERT_EQ(page.top.size(), 10u);
  EXPECT_EQ(page.top[0].player, "ann");
  EXPECT_EQ(page.top[0].score, 50);
  EXPECT_EQ(page.top[0].time, 1700000000);
  EXPECT_EQ(page.top[2].score, 35);
  EXPECT_EQ(page.top[9].score, 2);
  EXPECT_EQ(page.top[9].rank, 10);
  ASSERT_TRUE(page.playerBest);
  EXPECT_EQ(page.playerBest->score, 35);
  EXPECT_EQ(page.playerBest->rank, 3);
  EXPECT_EQ(log.Count(LogLevel::Error), 0u);
}

TEST_F(JsonGameServicesTest, EqualScoresShareTheBetterRankAndTheEarlierRunListsFirst) {
  JsonGameServices ann(File(), "ann");
  Report(ann, 20);
  // Opened after Ann's report, so her row is already in the file.
  JsonGameServices bob(File(), "bob");
  Report(bob, 20);
  LeaderboardPage page = bob.LoadPage("board", 10);
  ASSERT_EQ(page.top.size(), 2u);
  EXPECT_EQ(page.top[0].player, "ann");
  ASSERT_TRUE(page.playerBest);
  // Listed second, yet ranked 1, because no score is higher.
  EXPECT_EQ(page.playerBest->rank, 1);
}

TEST_F(JsonGameServicesTest, KeepsOnlyTheBestRowsOfALeaderboard) {
  JsonGameServices board(File(), "ann");
  // Twenty rows too many: scores 0 to 19 drop out and 20 becomes the lowest kept.
  for (size_t i = 0; i < JsonGameServices::kKeptRows + 20; ++i) Report(board, static_cast<int64_t>(i));
  // Lower than the cut-off of 20, but it stays, since the cap counts each leaderboard separately.
  Report(board, 5, "another board");
  LeaderboardPage page = JsonGameServices(File(), "ann").LoadPage("board", 100000);
  ASSERT_EQ(page.top.size(), JsonGameServices::kKeptRows);
  EXPECT_EQ(page.top.front().score, static_cast<int64_t>(JsonGameServices::kKeptRows + 19));
  EXPECT_EQ(page.top.back().score, 20);
  EXPECT_EQ(board.LoadPage("another board", 10).top.size(), 1u);
}

TEST_F(JsonGameServicesTest, ABadFileIsKeptAsideAndANewTableTakesTheScores) {
  // Valid JSON with text where the score needs a number.
  test::TempFolder::WriteText(File(), "{\"runs\": [{\"score\": \"lots\"}]}");
  JsonGameServices board(File(), "ann");
  EXPECT_TRUE(log.Has(LogLevel::Error, {JsonGameServices::kFileName}));
  Report(board, 12);
  EXPECT_EQ(JsonGameServices(File(), "ann").LoadPage("board", 10).top.size(), 1u);
  int aside = 0;
  for (const auto& entry : std::filesystem::directory_iterator(temp.Path()))
    aside += entry.path().filename().string().find(".bad-") != std::string::npos;
  // One file only: the second object above found a good file and moved nothing.
  EXPECT_EQ(aside, 1);
}

}  // namespace
}  // namespace sb
