// The local leaderboard database: rows, the ten best with rank, hostile names, versioned schema
// and files that are not a usable database.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include "engine/time.h"
#include "sdk/services/sqlite_game_services.h"
#include "tests/engine/log_capture.h"
#include "tests/engine/temp_folder.h"
#include "engine/log.h"

namespace sb {
namespace {

// Drives SqliteGameServices on a real database file in a temporary folder and checks it from three
// sides: the callbacks it answers, the pages it loads and the rows read back by plain SQL. A
// second board or a raw connection on the same file stands for another game sharing it. Tests that
// lock the file first open and close a board, because the lock inserts into a table that must
// already exist. The captured log tells a file that was waited for from one that was moved aside.
class SqliteGameServicesTest : public testing::Test {
 protected:
  void SetUp() override {
    // A fixed wall clock makes the stored time predictable: a row written here carries 1700000000,
    // which the first test compares exactly.
    Time::Reset();
    Time::SetWallClockStart(1700000000);
  }
  std::filesystem::path File() const { return temp / "leaderboard.sqlite"; }
  // The callback has to run before ReportScore returns. The outcome starts false, so a callback
  // that has not run yet fails the expectation just as a refusal does.
  void Report(SqliteGameServices& board, int64_t score) {
    bool outcome = false;
    board.ReportScore(score, "board", [&](bool ok) { outcome = ok; });
    EXPECT_TRUE(outcome);
  }
  // One column of the first row of a query, read straight from the file.
  std::string Query(const std::string& sql) const {
    sqlite3* db = nullptr;
    sqlite3_open(File().c_str(), &db);
    std::string out;
    // The callback runs once for each row and appends its first column and a "|", so rows 20 and
    // 10 read "20|10|". A NULL adds nothing, and returning 0 lets SQLite go on to the next row.
    sqlite3_exec(db, sql.c_str(), [](void* o, int, char** values, char**) {
      if (values[0]) *static_cast<std::string*>(o) += std::string(values[0]) + "|";
      return 0;
    }, &out, nullptr);
    sqlite3_close(db);
    return out;
  }
  test::LogCapture log;
  test::TempFolder temp;
};

TEST_F(SqliteGameServicesTest, EachReportIsARowAndThePageHasTheBestTenAndThePlayersRank) {
  {
    SqliteGameServices other(File(), "ann");
    for (int64_t s : {50, 40, 30}) Report(other, s);
  }
  SqliteGameServices board(File(), "bob");
  bool signedIn = false;
  board.Authenticate([&](bool ok) { signedIn = ok; });
  EXPECT_TRUE(signedIn && board.IsAuthenticated());
  // With ann's three rows this makes 12. In order they are 50, 40, 35, 30, 7, 6, 5, 4, 3, 2, 1, 0,
  // so the tenth is 2 and bob's best, 35, ranks third.
  for (int64_t s : {0, 35, 7, 1, 2, 3, 4, 5, 6}) Report(board, s);
  EXPECT_EQ(Query("SELECT COUNT(*) FROM runs"), "12|");
  EXPECT_EQ(Query("SELECT player || ':' || score || ':' || time FROM runs WHERE score = 35"), "bob:35:1700000000|");
  LeaderboardPage page = board.LoadPage("board", 10);
  ASSERT_EQ(page.top.size(), 10u);
  EXPECT_EQ(page.top[0].player, "ann");
  EXPECT_EQ(page.top[0].score, 50);
  EXPECT_EQ(page.top[2].score, 35);
  EXPECT_EQ(page.top[9].score, 2);
  EXPECT_EQ(page.top[9].rank, 10);
  ASSERT_TRUE(page.playerBest);
  EXPECT_EQ(page.playerBest->score, 35);
  EXPECT_EQ(page.playerBest->rank, 3);
  // Rows belong to the board they were reported to, so a name nobody used gives an empty page
  // rather than everyone's scores.
  EXPECT_TRUE(board.LoadPage("another board", 10).top.empty());
}

// Another game's connection holding the write lock on the file for as long as it lives.
class WriteLock {
 public:
  explicit WriteLock(const std::filesystem::path& file) {
    sqlite3_open(file.c_str(), &db_);
    // The insert stays uncommitted inside the open transaction. It needs the runs table with these
    // columns, so without an earlier board on the file held is false and the test stops at its
    // assertion.
    held = sqlite3_exec(db_, "BEGIN EXCLUSIVE; INSERT INTO runs (leaderboard, player, score, time) VALUES ('board', 'cy', 99, 1)",
                        nullptr, nullptr, nullptr) == SQLITE_OK;
  }
  // Closing with the transaction still open rolls it back: the score of 99 reaches the file only
  // if Commit ran first.
  ~WriteLock() { sqlite3_close(db_); }
  bool Commit() { return sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK; }
  bool held = false;

 private:
  sqlite3* db_ = nullptr;
};

TEST_F(SqliteGameServicesTest, AFileAnotherGameIsWritingIsWaitedForAndSharedNotKeptAside) {
  { SqliteGameServices first(File(), "ann"); Report(first, 10); }
  WriteLock other(File());
  ASSERT_TRUE(other.held);
  // The lock is released only further down, so this constructor has to return while the file is
  // still locked. Busy must not be mistaken for damaged: moving the file aside would take it from
  // the game writing to it.
  SqliteGameServices board(File(), "bob");
  EXPECT_FALSE(log.Has(LogLevel::Error, {"keeping it aside"}));
  EXPECT_TRUE(log.Has(LogLevel::Warning, {"busy"}));
  EXPECT_TRUE(std::filesystem::exists(File()));
  EXPECT_TRUE(other.Commit()) << "the other game's write goes through";
  Report(board, 20);
  LeaderboardPage page = board.LoadPage("board", 10);
  // The committed 99, the new 20 and the first 10 are all in one file, in that order.
  ASSERT_EQ(page.top.size(), 3u) << page.error;
  EXPECT_EQ(page.top[0].player, "cy");
  EXPECT_EQ(page.top[2].player, "ann");
}

std::vector<int64_t> Scores(const LeaderboardPage& page) {
  std::vector<int64_t> scores;
  for (const LeaderboardEntry& e : page.top) scores.push_back(e.score);
  return scores;
}

// A lock is not waited for during play (the frame would freeze); the score is kept, never dropped.
TEST_F(SqliteGameServicesTest, AScoreThatMeetsAnotherGamesLockIsKeptAndStoredWhenTheFileIsFree) {
  { SqliteGameServices first(File(), "ann"); Report(first, 10); }
  SqliteGameServices board(File(), "bob");
  {
    WriteLock other(File());
    ASSERT_TRUE(other.held);
    // Starts true, so the expectation below holds only if the callback really ran and said false
    // before ReportScore returned.
    bool stored = true;
    board.ReportScore(20, "board", [&](bool ok) { stored = ok; });
    EXPECT_FALSE(stored);
    board.ReportScore(30, "board", [](bool) {});
  }  // the other game gives up its write
  // Loading the page is the first call after the lock is gone, and it already shows both kept
  // scores. The 99 was rolled back, so it must not appear.
  EXPECT_EQ(Scores(board.LoadPage("board", 10)), (std::vector<int64_t>{30, 20, 10}));
  EXPECT_EQ(log.Count(LogLevel::Warning), 1u) << "one line while the scores wait";
  EXPECT_TRUE(log.Has(LogLevel::Warning, {"20", "kept"}));
  EXPECT_EQ(log.Count(LogLevel::Error), 0u);
}

TEST_F(SqliteGameServicesTest, AKeptScoreIsStoredAsTheGameCloses) {
  { SqliteGameServices first(File(), "ann"); Report(first, 10); }
  {
    SqliteGameServices board(File(), "bob");
    // Locals are destroyed in reverse order. Declared before the board, the lock would still be
    // held when the board makes its last attempt.
    WriteLock other(File());  // gone before the board: the board's last write finds the file free
    ASSERT_TRUE(other.held);
    board.ReportScore(20, "board", [](bool) {});
  }
  EXPECT_EQ(Query("SELECT score FROM runs ORDER BY score DESC"), "20|10|");
}

TEST_F(SqliteGameServicesTest, TwoGamesOnOneDataFolderShareOneBoard) {
  SqliteGameServices window(File(), "ann");
  SqliteGameServices sim(File(), "bob");
  Report(window, 5);
  Report(sim, 7);
  Report(window, 6);
  // Both connections stay open throughout, so each page must include rows the other wrote after
  // this one was opened.
  for (SqliteGameServices* board : {&window, &sim}) {
    LeaderboardPage page = board->LoadPage("board", 10);
    ASSERT_EQ(page.top.size(), 3u);
    EXPECT_EQ(page.top[0].player, "bob");
  }
  EXPECT_EQ(log.Count(LogLevel::Error), 0u);
}

TEST_F(SqliteGameServicesTest, AHostileNameIsStoredVerbatim) {
  // The quote and semicolon would end a statement built by pasting the name in, the dashes would
  // comment out the rest, and the newline, double quote and %s would upset quoting or formatting.
  const std::string name = "Robert'); DROP TABLE runs;--\n\"%s";
  SqliteGameServices board(File(), name);
  Report(board, 9);
  LeaderboardPage page = board.LoadPage("board", 10);
  ASSERT_EQ(page.top.size(), 1u);
  EXPECT_EQ(page.top[0].player, name);
  EXPECT_EQ(Query("SELECT COUNT(*) FROM runs"), "1|");
}

TEST_F(SqliteGameServicesTest, TheSchemaIsVersioned) {
  { SqliteGameServices board(File(), "ann"); }
  // Opening a board is enough to write the version, with no score reported. The second opening
  // must then accept that version without an error.
  EXPECT_EQ(Query("PRAGMA user_version"), std::to_string(SqliteGameServices::kSchemaVersion) + "|");
  SqliteGameServices again(File(), "ann");
  Report(again, 1);
  EXPECT_EQ(log.Count(LogLevel::Error), 0u);
}

struct BadDatabase {
  const char* name;
  const char* contents;  // written as the file, or run as SQL when it starts with "SQL:"
};

// The fixture already derives from testing::Test, so the parameter comes through
// WithParamInterface; TestWithParam would bring in a second test base.
class BadDatabaseTest : public SqliteGameServicesTest, public testing::WithParamInterface<BadDatabase> {};

TEST_P(BadDatabaseTest, IsKeptAsideAndAFreshOneTakesTheScores) {
  std::string contents = GetParam().contents;
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  // Query then creates the file, since SQLite makes a missing one when it is first written.
  if (contents.rfind("SQL:", 0) == 0)
    Query(contents.substr(4));
  else
    test::TempFolder::WriteText(File(), contents);
  SqliteGameServices board(File(), "ann");
  EXPECT_TRUE(log.Has(LogLevel::Error, {"leaderboard.sqlite", "keeping it aside"}));
  Report(board, 12);
  EXPECT_EQ(board.LoadPage("board", 10).top.size(), 1u);
  int aside = 0;
  // Each comparison adds 1 or 0. Exactly one match shows that the bad file was kept and that the
  // fresh one was not set aside in turn.
  for (const auto& entry : std::filesystem::directory_iterator(temp.Path()))
    aside += entry.path().filename().string().find(".bad-") != std::string::npos;
  EXPECT_EQ(aside, 1);
}

// The three fail at different depths: the first is not SQLite at all, the second is valid but at
// version 99, and the third has a runs table with none of the needed columns.
INSTANTIATE_TEST_SUITE_P(
    Files, BadDatabaseTest,
    testing::Values(BadDatabase{"NotADatabase", "these are not the scores you are looking for, not at all, no"},
                    BadDatabase{"NewerSchema", "SQL:PRAGMA user_version = 99"},
                    BadDatabase{"ForeignTable", "SQL:CREATE TABLE runs (x TEXT)"}),
    [](const testing::TestParamInfo<BadDatabase>& i) { return i.param.name; });

TEST_F(SqliteGameServicesTest, AnUnwritableFolderKeepsScoresInMemory) {
  // SQLite creates a missing file but not missing folders, so nothing can be opened at this path.
  SqliteGameServices board(temp / "missing" / "deeper" / "leaderboard.sqlite", "ann");
  EXPECT_TRUE(log.Has(LogLevel::Error, {"in memory"}));
  Report(board, 3);
  EXPECT_EQ(board.LoadPage("board", 10).top.size(), 1u);
}

}  // namespace
}  // namespace sb
