// Tapping a row of the leaderboard card to watch its run: a GLOBAL row's run is fetched while the
// card says so, then handed to the viewer, or the card says plainly why it cannot be watched; the
// player's own best plays from the replay kept on this machine.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/game_object.h"
#include "engine/scene.h"
#include "engine/ui_button.h"
#include "platform/run_viewer.h"
#include "replay/replay_format.h"
#include "replay/watched_run.h"
#include "sdk/services/fake_game_services.h"
#include "services/google_auth.h"
#include "services/leaderboard_screen.h"
#include "tests/support/game_fixture.h"

namespace sb::test {
namespace {

// Takes runs as the window's view does (refusing what it cannot show) and keeps who they were by.
class RecordingViewer final : public RunViewer {
 public:
  bool CanWatch() const override { return true; }
  void Asked() override { ++asked; }
  // An empty return means the run was taken; otherwise it is the reason the card shows. The player
  // is noted only for a readable run, so the list tells what would have been played.
  std::string Watch(std::string_view bytes, const std::string& player) override {
    std::string refusal;
    if (!WatchedRun::Readable(bytes, refusal)) return refusal;
    watched.push_back(player);
    return "";
  }
  // A replay is kept for one score only, and any other score gets nothing, as when the best on the
  // board is not the run on this machine.
  std::optional<std::string> KeptBest(int64_t score) const override {
    return score == keptBestScore ? std::optional(keptBest) : std::nullopt;
  }
  int asked = 0;
  std::vector<std::string> watched;
  // Matches no score used on these boards, so nothing is kept until a test sets it.
  int64_t keptBestScore = -1;
  std::string keptBest;
};

// The smallest run these tests need, two frames long. Only the version differs between calls, so a
// refusal of an older one comes from its version alone.
std::string ReplayOfBuild(const std::string& version) {
  Replay r;
  r.version = version;
  r.screenWidth = 720;
  r.screenHeight = 1280;
  r.frameTimes = {1.0f / 60, 1.0f / 60};
  return ReplayFormat::Encode(r);
}

struct FetchCase {
  const char* name;
  FetchedRun answer;  // its runId is filled in with the row's
  const char* said;   // where the player's best is told, once the answer came
  bool played;
};

// An answer carries either bytes or an error. The error is shown with its first letter raised;
// bytes can still be refused by the viewer, as the older build's and the damaged ones are. After a
// run that plays, the loading line gives way to the player's best again.
const FetchCase kFetchCases[] = {
    {"AFetchedRunPlaysAndTheCardIsAsItWas", {"", ReplayOfBuild(SWITCHBACK_VERSION), ""}, "Your best: 12   Rank: 2", true},
    {"AnotherBuildsRunIsToldApart",
     {"", ReplayOfBuild("0.0.1-older"), ""},
     "This run was recorded by another version of the game",
     false},
    {"ARunTheServerNoLongerHasIsSaid", {"", "", "the server no longer has this run"}, "The server no longer has this run", false},
    {"AnUnreachableServerIsSaid",
     {"", "", "the leaderboard server cannot be reached"},
     "The leaderboard server cannot be reached",
     false},
    {"DamagedBytesAreSaid", {"", "not a replay", ""}, "The run's replay is damaged", false},
};

// RunFixture already brings the test base class, so only the parameter interface is added. The
// same set-up also serves the plain tests under the alias below, which have no parameter and must
// not call GetParam.
class LeaderboardWatchTest : public RunFixture, public testing::WithParamInterface<FetchCase> {
 protected:
  // The page and the sign-in are set before any frame runs, as the button must be showing before
  // it can be clicked and the card is filled from the page when it opens.
  void SetUp() override {
    services.page.top = {{1, "bob", 12, 1699990000}};
    services.page.playerBest = LeaderboardEntry{2, "bob", 12, 1699990000};
    services.page.globalShown = true;
    // The ids differ only in their letter: a fetch of a's is zoe's run, one of b's is bob's. Bob's
    // 12 here equals his local best, which lets his own row lead to this one.
    services.page.globalTop = {{1, "zoe", 40, 0, std::string(64, 'a')}, {2, "bob", 12, 0, std::string(64, 'b')}};
    services.authenticated = true;
    RunFrames(2);  // the SCORES button shows
    ClickButton(Scene::Current().FindObjectOfType<GoogleAuth>()->leaderboardButton);
    screen = Scene::Current().FindObjectOfType<LeaderboardScreen>();
    ASSERT_TRUE(screen && screen->panel->activeSelf());
  }
  // The button sits on the label's own object, so a row's player and score each have one, and the
  // tests tap both kinds.
  static Button* RowButton(Text* label) { return label->gameObject().GetComponent<Button>(); }
  std::string Said() const { return screen->playerBestText->text; }

  FakeGameServices services;
  // Declared after the fake it installs: members are destroyed in reverse order, so the fake
  // outlives its installation. The viewer below follows the same order.
  ScopedInstall<InstalledGameServices, FakeGameServices> installed{services};
  RecordingViewer viewer;
  ScopedInstall<InstalledRunViewer, RecordingViewer> viewing{viewer};
  LeaderboardScreen* screen = nullptr;
};

TEST_P(LeaderboardWatchTest, AGlobalRowTappedFetchesItsRunAndThenPlaysItOrSaysWhyNot) {
  ClickButton(RowButton(screen->globalRows[0].player));
  ASSERT_EQ(services.fetches, std::vector<std::string>{std::string(64, 'a')});
  EXPECT_EQ(viewer.asked, 1);
  // No answer is set yet, so these frames show that the card waits.
  RunFrames(3);
  EXPECT_EQ(Said(), "Loading zoe's run...") << "the game goes on while the run is on its way";
  services.fetched = GetParam().answer;
  // The answer must carry the id that was asked for, or the card would leave it alone.
  services.fetched->runId = std::string(64, 'a');
  RunFrame();
  EXPECT_EQ(Said(), GetParam().said);
  EXPECT_EQ(viewer.watched, GetParam().played ? std::vector<std::string>{"zoe"} : std::vector<std::string>{});
  EXPECT_TRUE(screen->panel->activeSelf()) << "the card stays open to come back to";
}

INSTANTIATE_TEST_SUITE_P(Answers, LeaderboardWatchTest, testing::ValuesIn(kFetchCases),
                         [](const testing::TestParamInfo<FetchCase>& c) { return std::string(c.param.name); });

using LeaderboardOwnBestTest = LeaderboardWatchTest;

// The second tap replaces the first, so the card now waits for b's run. The answer for a's is
// readable and would have played, which leaves its id as the only reason to drop it.
TEST_F(LeaderboardOwnBestTest, AnAnswerForARunNoLongerAskedForIsLeft) {
  ClickButton(RowButton(screen->globalRows[0].score));
  ClickButton(RowButton(screen->globalRows[1].player));
  services.fetched = FetchedRun{std::string(64, 'a'), ReplayOfBuild(SWITCHBACK_VERSION), ""};
  RunFrame();
  EXPECT_TRUE(viewer.watched.empty());
  EXPECT_EQ(Said(), "Loading bob's run...");
}

// The kept score of 12 equals the player's best, so the run plays within the click itself, with no
// frame in between.
TEST_F(LeaderboardOwnBestTest, TheBestKeptHerePlaysWithoutAsking) {
  viewer.keptBestScore = 12;
  viewer.keptBest = ReplayOfBuild(SWITCHBACK_VERSION);
  ClickButton(RowButton(screen->rows[0].player));
  EXPECT_EQ(viewer.watched, std::vector<std::string>{"bob"});
  EXPECT_TRUE(services.fetches.empty());
}

// The viewer keeps nothing for 12, so the card turns to the GLOBAL row with the same player and
// score and asks for its run. The text says "your", where a tap on that GLOBAL row says "bob's".
TEST_F(LeaderboardOwnBestTest, TheBestNotKeptHereIsFetchedWhenTheServerRanksIt) {
  ClickButton(RowButton(screen->rows[0].score));
  EXPECT_EQ(services.fetches, std::vector<std::string>{std::string(64, 'b')}) << "bob's 12 is on the GLOBAL board";
  EXPECT_EQ(Said(), "Loading your run...");
}

TEST_F(LeaderboardOwnBestTest, TheBestNeitherKeptNorRankedSaysSo) {
  services.page.globalTop.pop_back();
  // The card was filled during set-up, so it has to be shown again to take in the page without
  // bob's GLOBAL row.
  InstalledGameServices::Get().ShowLeaderboardUI("board");
  ClickButton(RowButton(screen->rows[0].player));
  EXPECT_TRUE(services.fetches.empty());
  EXPECT_EQ(Said(), "This run's replay is not kept");
}

// The card's hint that a row can be tapped: there only while some row on it can be watched.
struct HintCase {
  const char* name;
  bool canWatch;                  // the front end has a view to play runs in
  std::vector<std::string> ids;   // the GLOBAL rows' run ids ("" where the server gave none)
  bool globalShown;
  bool bestKeptHere;              // this machine keeps its best run's replay
  bool hinted;
};

// The hint needs a view to play in, and then either a best kept here or a shown GLOBAL row with an
// id. The last three cases each take away one of these: the ids, the showing of the rows, the
// view.
const HintCase kHintCases[] = {
    {"AGlobalRowWithItsRun", true, {"", std::string(64, 'a')}, true, false, true},
    {"OnlyTheLocalBestKeptHere", true, {}, false, true, true},
    {"NoRowHasARunToWatch", true, {"", ""}, true, false, false},
    {"GlobalRowsNotShown", true, {std::string(64, 'a')}, false, false, false},
    {"NoViewToWatchIn", false, {std::string(64, 'a')}, true, true, false},
};

class LeaderboardHintTest : public RunFixture, public testing::WithParamInterface<HintCase> {};

TEST_P(LeaderboardHintTest, TheCardSaysRowsCanBeTappedOnlyWhenOneCanBeWatched) {
  const HintCase& c = GetParam();
  FakeGameServices services;
  ScopedInstall<InstalledGameServices, FakeGameServices> installed{services};
  RecordingViewer viewer;
  NoRunViewer none;
  // The installer's type depends on the viewer's, so there is one optional for each and exactly
  // one is filled. Both come after the viewers, so they are undone first.
  std::optional<ScopedInstall<InstalledRunViewer, RecordingViewer>> viewing;
  std::optional<ScopedInstall<InstalledRunViewer, NoRunViewer>> notViewing;
  if (c.canWatch)
    viewing.emplace(viewer);
  else
    notViewing.emplace(none);
  // In NoViewToWatchIn this fills a viewer that is not installed, so the kept best cannot bring
  // the hint back.
  if (c.bestKeptHere) {
    viewer.keptBestScore = 12;
    viewer.keptBest = ReplayOfBuild(SWITCHBACK_VERSION);
  }
  services.page.top = {{1, "bob", 12, 1699990000}};
  services.page.playerBest = LeaderboardEntry{2, "bob", 12, 1699990000};
  services.page.globalShown = c.globalShown;
  // The first row is another player's; the second is bob's best.
  const char* players[] = {"zoe", "bob"};
  const int64_t scores[] = {40, 12};
  // A case may give at most two ids, as there are two players and scores to go with them; ranks
  // count from 1.
  for (size_t i = 0; i < c.ids.size(); ++i)
    services.page.globalTop.push_back({static_cast<int>(i + 1), players[i], scores[i], 0, c.ids[i]});
  services.authenticated = true;
  RunFrames(2);
  ClickButton(Scene::Current().FindObjectOfType<GoogleAuth>()->leaderboardButton);
  auto* screen = Scene::Current().FindObjectOfType<LeaderboardScreen>();
  ASSERT_TRUE(screen && screen->panel->activeSelf());
  // Without a hint the label is still there but empty.
  EXPECT_EQ(screen->watchHint->text, c.hinted ? LeaderboardScreen::kWatchHint : "");
}

INSTANTIATE_TEST_SUITE_P(Pages, LeaderboardHintTest, testing::ValuesIn(kHintCases),
                         [](const testing::TestParamInfo<HintCase>& c) { return std::string(c.param.name); });

}  // namespace
}  // namespace sb::test
