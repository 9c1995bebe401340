// The progress store: the save file's form, what is read from it, spending, when it is written and
// what happens to a save file that cannot be used or a write that fails.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <optional>

#include "engine/data_folders.h"
#include "gameplay/player_script.h"
#include "engine/game_object.h"
#include "engine/json_file.h"
#include "engine/log.h"
#include "engine/math.h"
#include "engine/mesh_renderer.h"
#include "engine/scene.h"
#include "progress/player_data.h"
#include "tests/engine/log_capture.h"
#include "tests/engine/scene_fixture.h"
#include "tests/engine/temp_folder.h"
#include "tests/support/game_fixture.h"
#include "ui/ui_manger.h"

namespace sb::test {
namespace {

namespace fs = std::filesystem;

// The store on an object of its own, in a scene of nothing else.
class PlayerDataTest : public SceneFixture {
 protected:
  // The folder is set before a store can wake and look for its file. The members below are already
  // built when this body runs, and the destructor resets the folders before the temporary one is
  // removed.
  PlayerDataTest() { DataFolders::Configure(temp / "data", std::nullopt); }
  ~PlayerDataTest() override { DataFolders::Reset(); }

  fs::path SaveFile() const { return temp / "data" / "PlayerData.json"; }
  void WriteSaveFile(const std::string& text) const {
    fs::create_directories(temp / "data");
    TempFolder::WriteText(SaveFile(), text);
  }
  // A store waking with the scene and through its first frame, as the ball's does.
  PlayerData* Load() {
    // The scene owns the store. A second call adds another store beside the first, which lets a
    // test save with one and read back with the other.
    auto* store = scene.CreateObject("Player")->AddComponent<PlayerData>();
    Frame();
    return store;
  }

  LogCapture log;
  TempFolder temp;
};

TEST_F(PlayerDataTest, SaveFileIsIndentedJsonWithOneMemberPerLineAndReadsBack) {
  PlayerData* store = Load();
  // The colour channels are exact in binary, so they print as short decimals and the text can be
  // compared whole. A value such as 0.1f could print with its rounding error.
  store->Data() = {12, 7, {"red", "gold"}, Color{0.5f, 0.25f, 1, 0.75f}};
  store->SaveData();
  EXPECT_EQ(TempFolder::ReadText(SaveFile()),
            "{\n"
            "    \"diamonds\": 12,\n"
            "    \"score\": 7,\n"
            "    \"balls\": [\n"
            "        \"red\",\n"
            "        \"gold\"\n"
            "    ],\n"
            "    \"color\": {\n"
            "        \"r\": 0.5,\n"
            "        \"g\": 0.25,\n"
            "        \"b\": 1.0,\n"
            "        \"a\": 0.75\n"
            "    }\n"
            "}\n");
  PlayerData* again = Load();
  EXPECT_EQ(again->Data().diamonds, 12u);
  // The balance is held twice, in the record and in the store's own diamonds member. The two must
  // agree after every load and change, so the tests here check both.
  EXPECT_EQ(again->diamonds, 12u);
  EXPECT_EQ(again->Data().score, 7u);
  EXPECT_EQ(again->Data().balls, (std::vector<std::string>{"red", "gold"}));
  EXPECT_TRUE(again->Data().color == (Color{0.5f, 0.25f, 1, 0.75f}));
}

struct ReadCase {
  const char* name;
  const char* text;
  uint32_t diamonds, score;
  std::vector<std::string> balls;
  // A case that gives {} expects a default-built Color, which is therefore also what a record
  // without a colour must hold.
  Color color;
};

class SaveFileReadTest : public PlayerDataTest, public testing::WithParamInterface<ReadCase> {};

TEST_P(SaveFileReadTest, UnknownMembersAreIgnoredAndMissingOnesKeepDefaults) {
  const ReadCase& c = GetParam();
  WriteSaveFile(c.text);
  PlayerData* store = Load();
  EXPECT_EQ(store->Data().diamonds, c.diamonds);
  EXPECT_EQ(store->diamonds, c.diamonds);
  EXPECT_EQ(store->Data().score, c.score);
  EXPECT_EQ(store->Data().balls, c.balls);
  EXPECT_TRUE(store->Data().color == c.color);
  // An unknown member or a missing one is not damage, so nothing is logged as an error.
  EXPECT_EQ(log.Count(LogLevel::Error), 0u);
  EXPECT_EQ(TempFolder::ReadText(SaveFile()), c.text) << "a good file is left as it is";
}

INSTANTIATE_TEST_SUITE_P(
    Files, SaveFileReadTest,
    testing::Values(
        ReadCase{"UnknownAndMissing", R"({"diamonds": 5, "gems": [1, 2], "nested": {"x": true}})", 5, 0, {}, {}},
        ReadCase{"NoBalls", R"({"diamonds": 1, "score": 3, "color": {"r": 1, "g": 0, "b": 0, "a": 1}})", 1, 3, {},
                 Color{1, 0, 0, 1}},
        ReadCase{"EmptyObject", "{}", 0, 0, {}, {}},
        ReadCase{"ColourWithExtraChannel", R"({"balls": ["a"], "color": {"r": 0, "g": 1, "b": 0, "a": 1, "x": 2}})",
                 0, 0, {"a"}, Color{0, 1, 0, 1}}),
    [](const testing::TestParamInfo<ReadCase>& i) { return i.param.name; });

TEST_F(PlayerDataTest, ScoreIsWrittenBackAsRead) {
  // The members come in the opposite order to the one the store writes, so the file checked below
  // must really have been written anew.
  WriteSaveFile(R"({"score": 7, "diamonds": 2})");
  PlayerData* store = Load();
  store->AddDiamonds(1);
  store->SaveData();
  std::string text = TempFolder::ReadText(SaveFile());
  // The comma is part of the search so that 7 cannot match the start of a longer number such as
  // 70.
  EXPECT_NE(text.find("\"score\": 7,"), std::string::npos) << text;
  EXPECT_NE(text.find("\"diamonds\": 3,"), std::string::npos) << text;
}

TEST_F(PlayerDataTest, AddingDiamondsAloneWritesNothing) {
  WriteSaveFile(R"({"diamonds": 10})");
  PlayerData* store = Load();
  // The loaded file is removed so that its mere existence afterwards would prove a write.
  fs::remove(SaveFile());
  store->AddDiamonds(5);
  EXPECT_EQ(store->diamonds, 15u);
  EXPECT_EQ(store->Data().diamonds, 15u);
  EXPECT_FALSE(fs::exists(SaveFile()));
}

struct AddCase {
  const char* name;
  uint32_t balance;
  uint32_t earned;
  uint32_t expected;
};

class AddDiamondsTest : public PlayerDataTest, public testing::WithParamInterface<AddCase> {};

// The balance stops at the type's top rather than wrapping round to a handful of diamonds.
TEST_P(AddDiamondsTest, SaturatesAtTheTop) {
  const AddCase& c = GetParam();
  // The balance goes through the file, so this also needs values up to the top of the type to be
  // read without loss.
  WriteSaveFile(R"({"diamonds": )" + std::to_string(c.balance) + "}");
  PlayerData* store = Load();
  store->AddDiamonds(c.earned);
  EXPECT_EQ(store->diamonds, c.expected);
  EXPECT_EQ(store->Data().diamonds, c.expected);
}

// The largest uint32_t, 2^32 - 1. From kTop - 3, adding 3 lands exactly on it; adding 4 would wrap
// to 0 in plain unsigned arithmetic, and so would 1 + kTop.
constexpr uint32_t kTop = 4'294'967'295u;
INSTANTIATE_TEST_SUITE_P(Balances, AddDiamondsTest,
                         testing::Values(AddCase{"Plain", 10, 5, 15}, AddCase{"ReachesTheTop", kTop - 3, 3, kTop},
                                         AddCase{"OnePast", kTop - 3, 4, kTop}, AddCase{"AtTheTop", kTop, 1, kTop},
                                         AddCase{"LargestGrant", 1, kTop, kTop}),
                         [](const testing::TestParamInfo<AddCase>& i) { return i.param.name; });

struct SpendCase {
  const char* name;
  uint32_t cost;
  bool spent;
  uint32_t left;
};

class SpendTest : public PlayerDataTest, public testing::WithParamInterface<SpendCase> {};

TEST_P(SpendTest, SpendsAndSavesOnlyWhatTheBalanceCovers) {
  const SpendCase& c = GetParam();
  WriteSaveFile(R"({"diamonds": 10})");
  PlayerData* store = Load();
  fs::remove(SaveFile());
  // Despite its name this call also spends: when the balance covers the cost it takes the diamonds
  // off and saves, and otherwise it changes nothing. Calling it merely to ask would charge the
  // player.
  EXPECT_EQ(store->CanSpendDiamonds(c.cost), c.spent);
  EXPECT_EQ(store->diamonds, c.left);
  EXPECT_EQ(store->Data().diamonds, c.left);
  ASSERT_EQ(fs::exists(SaveFile()), c.spent);
  if (c.spent) {
    EXPECT_NE(TempFolder::ReadText(SaveFile()).find("\"diamonds\": " + std::to_string(c.left) + ","),
              std::string::npos);
  }
}

// The edges of a balance of 10: a cost of 10 is covered and leaves 0, while 11 is refused. A cost
// of 0 counts as spent and writes the file even though the balance stays the same.
INSTANTIATE_TEST_SUITE_P(Costs, SpendTest,
                         testing::Values(SpendCase{"WholeBalance", 10, true, 0}, SpendCase{"OneTooMany", 11, false, 10},
                                         SpendCase{"Nothing", 0, true, 10}, SpendCase{"Some", 4, true, 6}),
                         [](const testing::TestParamInfo<SpendCase>& i) { return i.param.name; });

using ProgressInGameTest = RunFixture;

TEST_F(ProgressInGameTest, FirstStartWritesNoFileUntilTheRunEnds) {
  RunFrames(30);
  PressPlay();
  Tap();
  // Few enough frames that the ball is still alive, so the missing file is checked during a run
  // and not after its end.
  RunFrames(5);
  ASSERT_FALSE(Player()->isDead);
  EXPECT_FALSE(fs::exists(SaveFile()));
  ASSERT_TRUE(RunUntilDead(600));
  EXPECT_TRUE(fs::exists(SaveFile()));
}

TEST_F(ProgressInGameTest, SavedColourIsPutOnTheBall) {
  WriteSaveFile(R"({"color": {"r": 0.25, "g": 0.5, "b": 0.75, "a": 1}})");
  RunFrames(1);
  EXPECT_TRUE(Player()->GetComponent<MeshRenderer>()->material->color == (Color{0.25f, 0.5f, 0.75f, 1}));
}

struct BadFileCase {
  const char* name;
  const char* text;
};

class BadSaveFileTest : public RunFixture, public testing::WithParamInterface<BadFileCase> {
 protected:
  // Matches by prefix, since the rest of the name is chosen when the file is set aside. The data
  // folder must exist, as the directory iterator throws otherwise; writing the bad file first sees
  // to that.
  std::vector<fs::path> KeptAside() const {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(DataDir()))
      if (entry.path().filename().string().starts_with("PlayerData.json.bad-")) found.push_back(entry.path());
    return found;
  }
};

TEST_P(BadSaveFileTest, IsLoggedAndKeptAsideAndTheGameStartsFresh) {
  const BadFileCase& c = GetParam();
  WriteSaveFile(c.text);
  RunFrames(2);
  EXPECT_TRUE(log.Has(LogLevel::Error, {SaveFile().string()}));
  EXPECT_FALSE(fs::exists(SaveFile()));
  std::vector<fs::path> aside = KeptAside();
  ASSERT_EQ(aside.size(), 1u);
  // The damaged text survives byte for byte, so nothing the player had is lost by starting fresh.
  EXPECT_EQ(TempFolder::ReadText(aside[0]), c.text);
  EXPECT_TRUE(log.Has(LogLevel::Error, {aside[0].string()})) << "the line says where it went";
  EXPECT_EQ(Progress()->Data().diamonds, 0u);
  EXPECT_EQ(Progress()->diamonds, 0u);
  EXPECT_TRUE(Progress()->Data().balls.empty());
  EXPECT_EQ(Ui()->HighLabel->text, "0");
  // The game goes on and saves a good file at the end of the run.
  PressPlay();
  Tap();
  // The run's diamonds are added to the balance when the run ends. The saved 3 is thus 0 + 3, with
  // nothing carried over from the rejected file.
  Player()->diamondNum = 3;
  ASSERT_TRUE(RunUntilDead(600));
  sb::Data saved;
  EXPECT_EQ(ReadJsonFile(SaveFile(), saved), JsonFileStatus::Ok);
  EXPECT_EQ(saved.diamonds, 3u);
  // Still one: the file saved at the end of the run is good and is not set aside in its turn.
  EXPECT_EQ(KeptAside().size(), 1u);
}

// Unlike a missing top-level member, which keeps its default, a colour without its alpha makes the
// whole file bad. So does a number that does not fit its member, such as -5 or 2.5 diamonds,
// rather than being converted.
INSTANTIATE_TEST_SUITE_P(
    Files, BadSaveFileTest,
    testing::Values(BadFileCase{"NotJson", "{\"diamonds\": 4,"}, BadFileCase{"Empty", ""},
                    BadFileCase{"NegativeDiamonds", R"({"diamonds": -5})"},
                    BadFileCase{"FractionalDiamonds", R"({"diamonds": 2.5})"},
                    BadFileCase{"ColourOfThreeNumbers", R"({"color": {"r": 1, "g": 1, "b": 1}})"},
                    BadFileCase{"ColourWithAString", R"({"color": {"r": 1, "g": 1, "b": 1, "a": "opaque"}})"},
                    BadFileCase{"ColourAsAList", R"({"color": [1, 1, 1, 1]})"},
                    BadFileCase{"BallsNotNames", R"({"balls": [1, 2]})"}, BadFileCase{"NotAnObject", "[1, 2]"}),
    [](const testing::TestParamInfo<BadFileCase>& i) { return i.param.name; });

// Writes past the given size fail with EFBIG while it lives, for root as well.
class FileSizeLimit {
 public:
  // The limit holds for the whole process, so every file written while the object lives is
  // affected; keep its scope as small as the save under test.
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    // By default SIGXFSZ ends the process. It is ignored before the limit drops, so that a write
    // past it returns an error instead.
    oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved_;
    // Only the soft limit is lowered. The hard one stays as it was, which lets the destructor
    // raise the soft limit again without privileges.
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    // The reverse of the constructor's order: the limit goes back up before the signal can be
    // deadly again.
    setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, oldHandler_);
  }

 private:
  rlimit saved_{};
  void (*oldHandler_)(int) = nullptr;
};

TEST_F(ProgressInGameTest, FailedWriteIsLoggedAndLeavesThePreviousFileWhole) {
  const std::string previous = R"({"diamonds": 300, "balls": ["red"]})";
  WriteSaveFile(previous);
  RunFrames(2);
  Progress()->AddDiamonds(5);
  {
    // Eight bytes are fewer than any save needs, so the write starts and then fails partway. The
    // inner block lifts the limit again for the second save further down.
    FileSizeLimit limit(8);
    Progress()->SaveData();
  }
  EXPECT_TRUE(log.Has(LogLevel::Error, {"Cannot write", SaveFile().string()}));
  // The old text survives only if the new one is written elsewhere and takes its place once
  // complete; the loop below checks that the unfinished temporary file was cleaned up.
  EXPECT_EQ(TempFolder::ReadText(SaveFile()), previous);
  for (const auto& entry : fs::directory_iterator(DataDir()))
    EXPECT_FALSE(entry.path().filename().string().starts_with(".PlayerData.json")) << "left " << entry.path();
  EXPECT_EQ(Progress()->Data().diamonds, 305u) << "the balance in memory stands";
  RunFrames(2);
  // The same store, given room, writes the 305 it kept in memory: the failed save lost nothing and
  // did not stop later ones.
  Progress()->SaveData();
  EXPECT_NE(TempFolder::ReadText(SaveFile()).find("\"diamonds\": 305,"), std::string::npos);
}

// A full disk: each run's diamonds stand through the reloads, and reach the disk once it has room.
TEST_F(ProgressInGameTest, RunsPlayedWhileSavesFailKeepTheirDiamondsAcrossReloads) {
  WriteSaveFile(R"({"diamonds": 300})");
  RunFrames(2);
  {
    FileSizeLimit limit(8);
    for (int run = 1; run <= 2; ++run) {
      PressPlay();
      Tap();
      Player()->diamondNum = 3;
      ASSERT_TRUE(RunUntilDead(600));
      // Retry reloads the scene, and the progress with it. The file still says 300, so reading it
      // again would undo the run; the balance must instead be 303 after the first reload and 306
      // after the second.
      ClickButton(Ui()->retryButton);
      RunFrames(2);
      EXPECT_EQ(Progress()->Data().diamonds, 300u + 3 * run) << "after the reload of run " << run;
    }
  }
  EXPECT_NE(TempFolder::ReadText(SaveFile()).find("\"diamonds\": 300"), std::string::npos) << "the disk was full";
  size_t lines = 0;
  // Each match adds one. The path is part of the search so that failed writes of other files, such
  // as the preferences, are not counted.
  for (const auto& line : log.lines) lines += line.text.find("Cannot write " + SaveFile().string()) != std::string::npos;
  EXPECT_EQ(lines, 1u) << "one line when saving starts failing, not one a run";
  PressPlay();  // a run with room on the disk again
  Tap();
  Player()->diamondNum = 1;
  ASSERT_TRUE(RunUntilDead(600));
  // 306 from memory plus the 1 of this run: the two runs that never reached the disk arrive with
  // the third.
  EXPECT_NE(TempFolder::ReadText(SaveFile()).find("\"diamonds\": 307,"), std::string::npos);
  EXPECT_TRUE(log.Has(LogLevel::Info, {SaveFile().string(), "again"}));
}

TEST_F(ProgressInGameTest, DataFolderThatCannotBeMadeIsLoggedAndTheGameGoesOn) {
  TempFolder::WriteText(temp / "blocker", "a file where a folder should be");
  // Set before the session starts. A path below a plain file can never be made into a folder,
  // whatever the user's rights, so every save in this run fails.
  dataDir = temp / "blocker" / "data";
  PressPlay();
  Tap();
  Player()->diamondNum = 3;
  ASSERT_TRUE(RunUntilDead(600));
  EXPECT_TRUE(log.Has(LogLevel::Error, {(dataDir / "PlayerData.json").string()}));
  EXPECT_TRUE(Ui()->gameOverMenu->activeSelf());
  EXPECT_EQ(Progress()->Data().diamonds, 3u);
  EXPECT_EQ(TempFolder::ReadText(temp / "blocker"), "a file where a folder should be");
  // The retry must work without a data folder too, bringing the game back to the main menu.
  ClickButton(Ui()->retryButton);
  RunFrame();
  EXPECT_EQ(Player()->GetPlayState(), PlayState::MAINMENU);
}

}  // namespace
}  // namespace sb::test
