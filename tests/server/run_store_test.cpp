// Both stores against the same cases: the board, ranks, duplicates, migrations, and player names
// that must come back byte for byte. PostgreSQL runs when SWITCHBACK_TEST_PG names a server.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "server/encoding.h"
#include "server/postgres_run_store.h"
#include "server/store_schema.h"
#include "tests/engine/temp_folder.h"
#include "tests/server/store_backends.h"

namespace sb::server {
namespace {

using test::TempFolder;

class RunStoreTest : public testing::TestWithParam<Backend> {
 protected:
  void SetUp() override {
    store = GetParam().open(temp);
    if (!store && std::string(GetParam().name) == "Postgres") GTEST_SKIP() << kNoPostgres;
    ASSERT_TRUE(store);
    ASSERT_TRUE(store->Migrate()) << store->error();
  }
  static VerifiedRun Run(std::string player, int score, std::string hash) {
    return {std::move(hash), std::move(player), score, static_cast<uint32_t>(score / 3), 600, "0.1.0", 1700000000};
  }
  InsertResult Put(const std::string& player, int score, const std::string& hash) {
    return store->Insert(Run(player, score, hash));
  }
  std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (const BoardEntry& e : store->Top(100).value_or(std::vector<BoardEntry>{})) names.push_back(e.player);
    return names;
  }

  TempFolder temp;
  std::unique_ptr<RunStore> store;
};

TEST_P(RunStoreTest, MigratesOnceAndAgainIsANoOp) {
  EXPECT_EQ(store->SchemaVersion(), static_cast<int>(StoreSchema::Migrations().size()));
  EXPECT_TRUE(store->Migrate()) << store->error();
  EXPECT_EQ(store->SchemaVersion(), static_cast<int>(StoreSchema::Migrations().size()));
}

TEST_P(RunStoreTest, TheBoardHoldsEachPlayersBestAndTiesGoToTheFirst) {
  EXPECT_EQ(Put("ann", 40, "h1"), InsertResult::Stored);
  EXPECT_EQ(Put("bob", 55, "h2"), InsertResult::Stored);
  EXPECT_EQ(Put("ann", 30, "h3"), InsertResult::Stored);  // kept as a run, not as ann's best
  EXPECT_EQ(Put("cat", 55, "h4"), InsertResult::Stored);  // ties bob, later
  EXPECT_EQ(Put("dan", 70, "h5"), InsertResult::Stored);
  EXPECT_EQ(Names(), (std::vector<std::string>{"dan", "bob", "cat", "ann"}));
  auto top = store->Top(2);
  ASSERT_TRUE(top);
  ASSERT_EQ(top->size(), 2u);
  EXPECT_EQ((*top)[1].rank, 2);
  EXPECT_EQ((*top)[1].score, 55);
  struct Expect {
    const char* player;
    int64_t rank;
    int32_t score;
  };
  for (Expect e : {Expect{"dan", 1, 70}, Expect{"bob", 2, 55}, Expect{"cat", 3, 55}, Expect{"ann", 4, 40},
                   Expect{"nobody", 0, 0}}) {
    auto r = store->Rank(e.player);
    ASSERT_TRUE(r) << store->error();
    EXPECT_EQ(r->rank, e.rank) << e.player;
    EXPECT_EQ(r->score, e.score) << e.player;
  }
  EXPECT_EQ(Put("ann", 90, "h6"), InsertResult::Stored);
  EXPECT_EQ(store->Rank("ann")->rank, 1);
}

TEST_P(RunStoreTest, OneReplayCountsOnce) {
  EXPECT_EQ(Put("ann", 40, "same"), InsertResult::Stored);
  EXPECT_EQ(Put("eve", 99, "same"), InsertResult::Duplicate);
  EXPECT_EQ(Names(), (std::vector<std::string>{"ann"}));
}

TEST_P(RunStoreTest, NamesComeBackByteForByte) {
  const std::string names[] = {
      "Robert'); DROP TABLE runs;--",
      "\"quoted\" and \\backslash\\",
      "$1 $2 ? :name @p",
      "50% _under_",
      "Zoë 🏔 名前",
      " leading and trailing ",
  };
  int score = 10;
  for (const std::string& n : names) {
    ++score;
    ASSERT_EQ(Put(n, score, "hash" + std::to_string(score)), InsertResult::Stored) << n;
  }
  std::vector<std::string> board = Names();
  for (const std::string& n : names) {
    EXPECT_NE(std::find(board.begin(), board.end(), n), board.end()) << n;
    auto r = store->Rank(n);
    ASSERT_TRUE(r);
    EXPECT_GT(r->rank, 0) << n;
  }
  EXPECT_EQ(store->Rank("Robert'); DROP TABLE runs;")->rank, 0) << "no prefix matching";
}

NewSubmission Sent(const std::string& id, const std::string& status, const std::string& bytes) {
  NewSubmission n;
  n.submission = {id, "ann", "key-1", status};
  if (status == "refused") n.submission.reason = "refused at the door";
  n.bytesHash = "hash-of-" + bytes;
  n.version = "0.1.0";
  n.replay = bytes;
  n.submittedAt = 1700000000;
  return n;
}

// The replay bytes each submission keeps, by id.
std::map<std::string, int64_t> KeptBytes(SqlConnection& db) {
  std::vector<SqlRow> rows;
  EXPECT_TRUE(db.Run("SELECT id, LENGTH(replay) FROM submissions", {}, &rows)) << db.error();
  std::map<std::string, int64_t> kept;
  for (const SqlRow& r : rows) kept[r[0].Text()] = r[1].Int();
  return kept;
}

// Only a run still to be played or verified keeps its bytes: a refusal or an error is its verdict
// and its bytes' hash, so a sender of refused runs fills no disk.
TEST_P(RunStoreTest, OnlyRunsToPlayAndVerifiedRunsKeepTheirReplay) {
  const std::string bytes(3000, 'r');
  // Leased in the order sent, each ended with its verdict; "waiting" is never leased.
  const std::pair<const char*, const char*> verdicts[] = {{"verified", "verified"}, {"refused", "refused"}, {"error", "error"}};
  for (const char* id : {"verified", "refused", "error", "waiting"})
    ASSERT_EQ(store->Admit(Sent(id, "queued", bytes)).kind, Admission::Added);
  ASSERT_EQ(store->Admit(Sent("door", "refused", bytes)).kind, Admission::Added);
  for (auto [id, status] : verdicts) {
    Claimed c = store->Claim("me", 100, 60);
    ASSERT_TRUE(c.lease) << store->error();
    ASSERT_EQ(c.lease->id, id);
    ASSERT_EQ(store->Finish("me", {id, "ann", "", status}, "0.1.0"), FinishResult::Done) << store->error();
  }
  auto db = Peek(GetParam(), temp);
  std::map<std::string, int64_t> expected = {{"verified", 4000}, {"refused", 0}, {"error", 0}, {"waiting", 4000}, {"door", 0}};
  EXPECT_EQ(KeptBytes(*db), expected) << "(in base64, 3,000 bytes are 4,000)";
  // A mended file sent again is to be played, so it keeps its bytes until its verdict.
  ASSERT_EQ(store->Admit(Sent("refused", "queued", "mended")).kind, Admission::Added);
  Claimed again = store->Claim("me", 200, 60);
  ASSERT_TRUE(again.lease);
  EXPECT_EQ(again.lease->id, "refused");
  EXPECT_EQ(again.lease->replay, "mended");
}

// A database as the last server left it: its refusals' replays are let go, its queue plays on.
class StoreMigrationTest : public testing::TestWithParam<Backend> {
 protected:
  TempFolder temp;
};

TEST_P(StoreMigrationTest, AnOlderDatabaseKeepsItsRunsAndQueueAndLetsGoOfRefusedReplays) {
  if (!GetParam().open(temp)) GTEST_SKIP() << kNoPostgres;  // a fresh, empty database
  {
    auto db = Peek(GetParam(), temp);
    ASSERT_TRUE(db);
    ASSERT_TRUE(db->Run(StoreSchema::kCreateVersionTable, {})) << db->error();
    for (int64_t n = 1; n <= 2; ++n)
      ASSERT_TRUE(db->Script(StoreSchema::Migrations()[n - 1]) && db->Run(StoreSchema::kRecordVersion, {n}))
          << db->error();
    const std::string replay = EncodeBase64(std::string(600, 'x'));
    struct Row {
      const char* id;
      const char* status;
    };
    int64_t seq = 0;
    for (Row r : {Row{"a-verified", "verified"}, Row{"a-refused", "refused"}, Row{"an-error", "error"},
                  Row{"a-queued", "queued"}})
      ASSERT_TRUE(db->Run(StoreSchema::kAdd, {r.id, "ann", "key-1", r.status, "", "hash", "0.1.0", replay,
                                              int64_t{1700000000}, ++seq}))
          << db->error();
  }
  auto reopened = Reopen(GetParam(), temp);
  ASSERT_TRUE(reopened->Migrate()) << reopened->error();
  EXPECT_EQ(reopened->SchemaVersion(), static_cast<int>(StoreSchema::Migrations().size()));
  auto db = Peek(GetParam(), temp);
  std::map<std::string, int64_t> expected = {{"a-verified", 800}, {"a-refused", 0}, {"an-error", 0}, {"a-queued", 800}};
  EXPECT_EQ(KeptBytes(*db), expected);
  Claimed c = reopened->Claim("me", 100, 60);
  ASSERT_TRUE(c.lease) << reopened->error();
  EXPECT_EQ(c.lease->id, "a-queued");
  EXPECT_EQ(c.lease->replay, std::string(600, 'x'));
}

// Servers of one service started together on an empty database: each finds the schema made, once.
TEST(PostgresStartupTest, ServersStartingTogetherOnAnEmptyDatabaseAllMigrate) {
  std::string conninfo = PostgresScratch("startup_test");
  if (conninfo.empty()) GTEST_SKIP() << kNoPostgres;
  std::vector<std::unique_ptr<RunStore>> stores;
  for (int i = 0; i < 6; ++i) stores.push_back(std::make_unique<PostgresRunStore>(conninfo));
  std::atomic<int> ready{0};
  std::vector<int> migrated(stores.size());
  std::vector<std::thread> starts;
  for (size_t i = 0; i < stores.size(); ++i)
    starts.emplace_back([&, i] {
      for (++ready; ready < static_cast<int>(stores.size());) std::this_thread::yield();
      migrated[i] = stores[i]->Migrate();
    });
  for (std::thread& t : starts) t.join();
  for (size_t i = 0; i < stores.size(); ++i) {
    EXPECT_TRUE(migrated[i]) << "server " << i << ": " << stores[i]->error();
    EXPECT_EQ(stores[i]->SchemaVersion(), static_cast<int>(StoreSchema::Migrations().size()));
  }
}

// A server killed while verifying leaves its leases behind. On SQLite the next server to open the
// file knows it is alone (it holds the file's lock), so it takes them at once instead of waiting
// out a lease no live server holds.
TEST(SqliteRestartTest, TakesOverTheLeasesOfAKilledServerAtOnce) {
  TempFolder temp;
  NewSubmission run;
  run.submission = {"run-1", "ann", "key-1", "queued"};
  run.bytesHash = "bytes-1";
  run.version = "0.1.0";
  run.replay = "replay";
  {
    auto killed = OpenSqlite(temp);
    ASSERT_TRUE(killed->Migrate()) << killed->error();
    ASSERT_EQ(killed->Admit(run).kind, Admission::Added);
    ASSERT_TRUE(killed->Claim("killed", 100, 60).lease);
  }  // gone without giving its lease back, as SIGKILL leaves it
  auto restarted = OpenSqlite(temp);
  ASSERT_TRUE(restarted->Migrate()) << restarted->error();
  Claimed c = restarted->Claim("restarted", 101, 60);
  ASSERT_TRUE(c.lease) << "still held by the killed server";
  EXPECT_EQ(c.lease->id, "run-1");
  EXPECT_EQ(c.lease->attempts, 2);
}

// A run under review is ranked on its own board until the operator decides: accepted, it joins
// the main board as its player's best; hidden, it leaves every board, and the player's best on
// the main board is the best run still there.
TEST_P(RunStoreTest, RunsUnderReviewAreRankedApartUntilDecided) {
  auto put = [&](const std::string& player, int score, const std::string& hash, const char* board) {
    VerifiedRun run = Run(player, score, hash);
    run.board = board;
    run.measures = "{\"taps\": 40}";
    return store->Insert(run);
  };
  auto ids = [](const std::optional<std::vector<BoardEntry>>& board) {
    std::vector<std::string> out;
    for (const BoardEntry& e : board.value_or(std::vector<BoardEntry>{})) out.push_back(e.player + ":" + e.id);
    return out;
  };
  ASSERT_EQ(put("ann", 40, "a1", Boards::kMain), InsertResult::Stored);
  ASSERT_EQ(put("bot", 900, "b1", Boards::kReview), InsertResult::Stored);
  ASSERT_EQ(put("bot", 950, "b2", Boards::kReview), InsertResult::Stored);
  ASSERT_EQ(put("ann", 500, "a2", Boards::kReview), InsertResult::Stored);
  EXPECT_EQ(ids(store->Top(10)), (std::vector<std::string>{"ann:a1"}));
  EXPECT_EQ(ids(store->ReviewTop(10)), (std::vector<std::string>{"bot:b2", "ann:a2"}));
  EXPECT_EQ(store->BoardOf("b1"), Boards::kReview);
  EXPECT_EQ(store->BoardOf("nothing"), "");

  ASSERT_TRUE(store->Decide("a2", Boards::kMain, 1700000100)) << store->error();
  EXPECT_EQ(ids(store->Top(10)), (std::vector<std::string>{"ann:a2"}));
  ASSERT_TRUE(store->Decide("a2", Boards::kHidden, 1700000200)) << store->error();
  EXPECT_EQ(ids(store->Top(10)), (std::vector<std::string>{"ann:a1"})) << "back to her best still on the board";
  ASSERT_TRUE(store->Decide("b2", Boards::kHidden, 1700000300)) << store->error();
  EXPECT_EQ(ids(store->ReviewTop(10)), (std::vector<std::string>{"bot:b1"}));
  EXPECT_FALSE(store->Decide("nothing", Boards::kMain, 1700000400));

  auto under = store->Reviewed(false);
  ASSERT_TRUE(under);
  ASSERT_EQ(under->size(), 1u);
  EXPECT_EQ((*under)[0].id, "b1");
  EXPECT_EQ((*under)[0].measures, "{\"taps\": 40}");
  EXPECT_EQ(store->Reviewed(true).value_or(std::vector<ReviewedRun>{}).size(), 3u) << "b1, and a2 and b2 decided";
}

const Backend kBackends[] = {{"Sqlite", OpenSqlite}, {"Postgres", OpenPostgres}};
INSTANTIATE_TEST_SUITE_P(Stores, RunStoreTest, testing::ValuesIn(kBackends),
                         [](const testing::TestParamInfo<Backend>& p) { return std::string(p.param.name); });
INSTANTIATE_TEST_SUITE_P(Stores, StoreMigrationTest, testing::ValuesIn(kBackends),
                         [](const testing::TestParamInfo<Backend>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace sb::server
