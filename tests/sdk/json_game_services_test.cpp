// The browser's leaderboard file: the same page as the desktop's database gives, kept across
// launches, capped in size, and a bad file kept aside; with a run sender, finished runs go to it
// and the page carries the server's GLOBAL column.
#include "sdk/services/json_game_services.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/time.h"
#include "tests/engine/log_capture.h"
#include "tests/engine/temp_folder.h"
#include "engine/log.h"

namespace sb {
namespace {

// Shared ground for the tests on the file. gtest builds a new fixture for each test, so one test's
// rows do not reach the next through these members.
class JsonGameServicesTest : public testing::Test {
 protected:
  void SetUp() override {
    // The clock is pinned so a row's stored time can be compared exactly: the first test expects
    // 1700000000 back from the file.
    Time::Reset();
    Time::SetWallClockStart(1700000000);
  }
  std::filesystem::path File() const { return temp / JsonGameServices::kFileName; }
  // The callback writes to a local by reference and the result is checked on the next line, so
  // ReportScore has to answer before it returns.
  static void Report(JsonGameServices& board, int64_t score, const std::string& id = "board") {
    bool outcome = false;
    board.ReportScore(score, id, [&](bool ok) { outcome = ok; });
    EXPECT_TRUE(outcome);
  }
  test::LogCapture log;
  test::TempFolder temp;
};

TEST_F(JsonGameServicesTest, ReportsOutliveTheSessionAndThePageHasTheBestTenAndThePlayersRank) {
  {
    // Ann's board closes before bob's opens, so her three scores can reach his page only through
    // the file.
    JsonGameServices other(File(), "ann");
    for (int64_t s : {50, 40, 30}) Report(other, s);
  }
  JsonGameServices board(File(), "bob");
  bool signedIn = false;
  board.Authenticate([&](bool ok) { signedIn = ok; });
  EXPECT_TRUE(signedIn && board.IsAuthenticated());
  // With ann's rows the board holds 50, 40, 35, 30, 7, 6, 5, 4, 3, 2, 1, 0. Ten fit, so the last
  // one listed is 2, and bob's best, 35, ranks third.
  for (int64_t s : {0, 35, 7, 1, 2, 3, 4, 5, 6}) Report(board, s);
  // A higher score under another id: if the page mixed boards, 99 would take first place from
  // ann's 50.
  Report(board, 99, "another board");
  // Read through a new object while the first is still open, so a report has to be in the file by
  // the time it returns.
  LeaderboardPage page = JsonGameServices(File(), "bob").LoadPage("board", 10);
  // An ASSERT, since the lines below index up to top[9] and a shorter page would be read past its
  // end.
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
  // Opened after ann's report, so that her row is already in the file bob's board loads.
  JsonGameServices bob(File(), "bob");
  Report(bob, 20);
  LeaderboardPage page = bob.LoadPage("board", 10);
  ASSERT_EQ(page.top.size(), 2u);
  EXPECT_EQ(page.top[0].player, "ann");
  ASSERT_TRUE(page.playerBest);
  // Bob is listed second yet ranks 1: rank follows the score, not the place in the list.
  EXPECT_EQ(page.playerBest->rank, 1);
}

TEST_F(JsonGameServicesTest, KeepsOnlyTheBestRowsOfALeaderboard) {
  JsonGameServices board(File(), "ann");
  // Scores run from 0 to kKeptRows + 19, twenty more than are kept, so 0 to 19 drop out and 20 is
  // the lowest left.
  for (size_t i = 0; i < JsonGameServices::kKeptRows + 20; ++i) Report(board, static_cast<int64_t>(i));
  Report(board, 5, "another board");
  // The limit is far above the cap, so the page's length shows how many rows were kept.
  LeaderboardPage page = JsonGameServices(File(), "ann").LoadPage("board", 100000);
  ASSERT_EQ(page.top.size(), JsonGameServices::kKeptRows);
  EXPECT_EQ(page.top.front().score, static_cast<int64_t>(JsonGameServices::kKeptRows + 19));
  EXPECT_EQ(page.top.back().score, 20);
  // The 5 is lower than every row kept on the full board, so it survives only if the cap is
  // counted per leaderboard.
  EXPECT_EQ(board.LoadPage("another board", 10).top.size(), 1u);
}

TEST_F(JsonGameServicesTest, ABadFileIsKeptAsideAndANewTableTakesTheScores) {
  // This parses as JSON but the score is text, so the check must cover the types of the fields as
  // well as the syntax.
  test::TempFolder::WriteText(File(), "{\"runs\": [{\"score\": \"lots\"}]}");
  JsonGameServices board(File(), "ann");
  EXPECT_TRUE(log.Has(LogLevel::Error, {JsonGameServices::kFileName}));
  Report(board, 12);
  EXPECT_EQ(JsonGameServices(File(), "ann").LoadPage("board", 10).top.size(), 1u);
  int aside = 0;
  for (const auto& entry : std::filesystem::directory_iterator(temp.Path()))
    aside += entry.path().filename().string().find(".bad-") != std::string::npos;
  // Exactly one: the second board opened above reads the new table and must not put that aside
  // too.
  EXPECT_EQ(aside, 1);
}

// A server's board as a test sets it, and the runs handed to it.
class FakeSender final : public RunSender {
 public:
  // The services own the sender, so what it records goes through pointers to the test's variables,
  // which must outlive it.
  FakeSender(GlobalBoard board, std::vector<std::string>* sent, int* retries) : board_(std::move(board)), sent_(sent), retries_(retries) {}
  void Submit(std::string replayBytes) override { sent_->push_back(std::move(replayBytes)); }
  void RetryNow() override { ++*retries_; }
  GlobalBoard Board() const override { return board_; }
  void FetchReplay(const std::string&) override {}
  std::optional<FetchedRun> TakeFetchedReplay() override { return std::nullopt; }

 private:
  GlobalBoard board_;
  std::vector<std::string>* sent_;
  int* retries_;
};

class CapturedPage final : public LeaderboardScreenHost {
 public:
  // Copies the page, so the test can look at it after the call that presented it has ended.
  void Present(const LeaderboardPage& page) override { shown = page; }
  LeaderboardPage shown;
};

struct GlobalCase {
  const char* name;
  GlobalBoard board;
  const char* note;
};

// gtest finds this by argument lookup and prints the case's name in place of the struct's raw
// bytes.
void PrintTo(const GlobalCase& c, std::ostream* out) { *out << c.name; }

// Fields left out keep their defaults. Cases without a top list expect an empty GLOBAL column that
// is still shown, with the note saying why.
const GlobalCase kGlobalCases[] = {
    {"AnsweredShowsTheTopTen", {.answered = true, .top = {{1, "zoe", 120, 0}}}, ""},
    {"UnreachableSaysRunsWait", {.answered = false, .failedTries = 3}, "offline: runs will be sent later"},
    {"ARefusalIsTold", {.answered = true, .refusal = "the replay goes on after the ball fell"},
     "last run refused: the replay goes on after the ball fell"},
    {"ATakenNameIsTold", {.answered = true, .nameTaken = true}, "your name is another player's: choose another"},
    {"ARefusedNameIsTold", {.answered = true, .nameRefused = "not text"}, "your name cannot be used: choose another"},
};

// WithParamInterface adds just the parameter; TestWithParam would bring in a second testing::Test
// base beside the fixture's.
class JsonGlobalColumnTest : public JsonGameServicesTest, public testing::WithParamInterface<GlobalCase> {};

TEST_P(JsonGlobalColumnTest, ShowsTheServersBoardBesideThePagesOwn) {
  std::vector<std::string> sent;
  int retries = 0;
  JsonGameServices services(File(), "bob");
  services.SetRunSender(std::make_unique<FakeSender>(GetParam().board, &sent, &retries));
  Report(services, 7);
  services.SubmitRun("replay bytes");
  CapturedPage host;
  services.SetScreenHost(&host);
  services.ShowLeaderboardUI("board");
  // One entry after both a report and a submit: ReportScore keeps the score here, and SubmitRun is
  // what hands the bytes over, unchanged.
  EXPECT_EQ(sent, std::vector<std::string>{"replay bytes"});
  EXPECT_EQ(retries, 1) << "a look at the card asks the server again";
  EXPECT_TRUE(host.shown.globalShown);
  EXPECT_EQ(host.shown.globalNote, GetParam().note);
  EXPECT_EQ(host.shown.globalTop.size(), GetParam().board.top.size());
  // The page's own list holds bob's 7 alone; zoe's 120 from the server must not be merged into it.
  ASSERT_EQ(host.shown.top.size(), 1u);
  EXPECT_EQ(host.shown.top[0].score, 7);
}

INSTANTIATE_TEST_SUITE_P(Boards, JsonGlobalColumnTest, testing::ValuesIn(kGlobalCases),
                         [](const testing::TestParamInfo<GlobalCase>& p) { return std::string(p.param.name); });

TEST_F(JsonGameServicesTest, WithoutARunSenderThereIsNoGlobalColumnAndRunsStayHere) {
  JsonGameServices services(File(), "bob");
  // No sender is set, so this call has nowhere to pass the bytes and must still return normally.
  services.SubmitRun("replay bytes");
  CapturedPage host;
  services.SetScreenHost(&host);
  services.ShowLeaderboardUI("board");
  EXPECT_FALSE(host.shown.globalShown);
}

}  // namespace
}  // namespace sb
