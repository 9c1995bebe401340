// What a submission is refused for before its body is read or parsed (the rate, the address's
// bytes for the day, a full queue, a store that cannot write), what each key may send in a day,
// and what /api/health says of a store that cannot take a write.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "server/sqlite_run_store.h"
#include "tests/server/raw_client.h"
#include "tests/server/server_fixture.h"

namespace sb::server {
namespace {

using nlohmann::json;
using test::TempFolder;

// Longer than the server's probe of its store takes to notice a change: its next probe, or a
// write of its own found waiting on the lock.
constexpr auto kProbed = std::chrono::milliseconds(1800);

std::unique_ptr<RunStore> OpenSqliteOnAFullDisk(const TempFolder& temp) {
  return std::make_unique<SqliteRunStore>(temp / "runs.sqlite", uint64_t{1} << 62);
}

// Another program writing to the server's SQLite file holds its write lock.
class Locker {
 public:
  explicit Locker(const std::filesystem::path& file) {
    sqlite3_open(file.c_str(), &db_);
    sqlite3_busy_timeout(db_, 5000);  // the server may be writing at this moment
    EXPECT_EQ(sqlite3_exec(db_, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db_);
  }
  ~Locker() { sqlite3_close(db_); }  // its transaction rolled back

 private:
  sqlite3* db_ = nullptr;
};

class DoorTest : public ServerFixture {
 protected:
  static void SetUpTestSuite() { honest = &HonestRun(); }
  // A replayer that never finishes: what is queued stays queued.
  std::filesystem::path StuckReplayer() {
    std::filesystem::path script = temp / "stuck.sh";
    TempFolder::WriteText(script, "#!/bin/sh\nexec sleep 60\n");
    chmod(script.c_str(), 0755);
    return script;
  }
  // The head of a submission announcing `length` bytes, sent from 127.0.0.1 without its body.
  std::string HeadOnly(size_t length) {
    int fd = ConnectFrom("127.0.0.1", server->port());
    EXPECT_GE(fd, 0);
    SendAll(fd, "POST /api/runs HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\nContent-Length: " +
                    std::to_string(length) + "\r\n\r\n");
    std::string answer = Heard(fd, 1.0);
    close(fd);
    return answer;
  }
  static const std::string* honest;
};
const std::string* DoorTest::honest = nullptr;

struct Door {
  const char* name;
  std::function<void(ServerConfig&)> configure;
  int sentBefore;  // submissions of "{}" first
  bool queueOne;   // an honest run queued first (the replayer never finishes it)
  bool lockStore;  // another program holds the store's write lock
  Backend backend;
  int status;      // what the head alone is answered
  const char* why;
};

class RefusedAtTheHeadTest : public DoorTest, public testing::WithParamInterface<Door> {};

TEST_P(RefusedAtTheHeadTest, BeforeItsBodyIsSent) {
  const Door& d = GetParam();
  ServerConfig c;
  c.replayer = StuckReplayer();
  c.submitPerSecond = 0;
  d.configure(c);
  StartServer(c, d.backend);
  for (int i = 0; i < d.sentBefore; ++i) PostText("{}");
  if (d.queueOne) {
    ASSERT_EQ(Post(Submission("p", *honest)).status, 202);
  }
  std::unique_ptr<Locker> locker;
  if (d.lockStore) locker = std::make_unique<Locker>(temp / "runs.sqlite");
  std::this_thread::sleep_for(kProbed);
  std::string answer = HeadOnly(100'000);
  EXPECT_EQ(StatusOf(answer), d.status) << answer;
  EXPECT_NE(answer.find("Retry-After"), std::string::npos) << answer;
  EXPECT_NE(answer.find(d.why), std::string::npos) << answer;
}

const Door kDoors[] = {
    {"PastTheRate", [](ServerConfig& c) { c.submitPerSecond = 1, c.submitBurst = 2; }, 2, false, false,
     {"Sqlite", OpenSqlite}, 429, "too many submissions"},
    {"PastTheAddresssBytesForTheDay", [](ServerConfig& c) { c.addressBytesPerDay = 50'000; }, 0, false, false,
     {"Sqlite", OpenSqlite}, 429, "share of bytes for the day"},
    {"WithTheQueueFull", [](ServerConfig& c) { c.queueCapacity = 1; }, 0, true, false, {"Sqlite", OpenSqlite}, 503,
     "busy verifying"},
    {"WithTheStoreLockedByAnotherProgram", [](ServerConfig&) {}, 0, false, true, {"Sqlite", OpenSqlite}, 503,
     "cannot take a run"},
    {"WithTheDiskFull", [](ServerConfig&) {}, 0, false, false, {"Sqlite", OpenSqliteOnAFullDisk}, 503, "MiB free"},
};
INSTANTIATE_TEST_SUITE_P(Doors, RefusedAtTheHeadTest, testing::ValuesIn(kDoors),
                         [](const testing::TestParamInfo<Door>& p) { return std::string(p.param.name); });

// A store that cannot take a write: health says so at once, and so does a whole submission (the
// client waits two seconds at most, less than a single wait for the lock).
struct Trouble {
  const char* name;
  bool lockStore;
  Backend backend;
};

class StoreTroubleTest : public DoorTest, public testing::WithParamInterface<Trouble> {};

TEST_P(StoreTroubleTest, IsToldByHealthAndToEverySenderAtOnce) {
  StartServer(ServerConfig{}, GetParam().backend);
  client->set_read_timeout(2, 0);
  std::unique_ptr<Locker> locker;
  if (GetParam().lockStore) locker = std::make_unique<Locker>(temp / "runs.sqlite");
  std::this_thread::sleep_for(kProbed);
  auto health = client->Get("/api/health");
  ASSERT_TRUE(health);
  EXPECT_EQ(health->status, 503) << health->body;
  EXPECT_EQ(health->get_header_value("Retry-After"), "5");
  EXPECT_EQ(json::parse(health->body, nullptr, false).value("ok", true), false) << health->body;
  EXPECT_EQ(Post(Submission("p", *honest)).status, 503);
  if (!locker) return;
  locker.reset();
  std::this_thread::sleep_for(kProbed);
  EXPECT_EQ(Get("/api/health").status, 200) << "once the other program lets go";
  EXPECT_EQ(Post(Submission("p", *honest)).status, 202);
}

const Trouble kTroubles[] = {
    {"LockedByAnotherProgram", true, {"Sqlite", OpenSqlite}},
    {"OnAFullDisk", false, {"Sqlite", OpenSqliteOnAFullDisk}},
};
INSTANTIATE_TEST_SUITE_P(Troubles, StoreTroubleTest, testing::ValuesIn(kTroubles),
                         [](const testing::TestParamInfo<Trouble>& p) { return std::string(p.param.name); });

// Shares of a day's bytes, each a little more than one submission: the second send past a share
// is refused until a day has passed, and a key's share is spent only by that key.
struct Share {
  const char* name;
  bool perAddress;        // the share is the address's (else the key's)
  bool secondByOtherKey;  // the second send is signed by another key (the same run: refused 403 once let in)
  int secondStatus, afterADay;
};

class DailyShareTest : public DoorTest, public testing::WithParamInterface<Share> {};

TEST_P(DailyShareTest, IsSpentOnlyByItsOwner) {
  const Share& s = GetParam();
  json body = Submission("p", *honest);
  double share = 1.5 * static_cast<double>(body.dump().size());
  ServerConfig c;
  c.submitPerSecond = 0;
  c.addressBytesPerDay = s.perAddress ? share : 0;
  c.keyBytesPerDay = s.perAddress ? 0 : share;
  StartServer(c);
  EXPECT_EQ(Post(body).status, 202);
  json second = s.secondByOtherKey ? Submission("p", *honest, &*otherKey) : body;
  Answer refused = Post(second);
  EXPECT_EQ(refused.status, s.secondStatus) << refused.body.dump();
  now += 86400;
  EXPECT_EQ(Post(second).status, s.afterADay);
}

const Share kShares[] = {
    {"AnAddresssSpentByOneKey", true, false, 429, 200},
    {"AnAddresssSpentByAnyKey", true, true, 429, 403},
    {"AKeysSpentByItself", false, false, 429, 200},
    {"AKeysNotSpentByAnother", false, true, 403, 403},
};
INSTANTIATE_TEST_SUITE_P(Shares, DailyShareTest, testing::ValuesIn(kShares),
                         [](const testing::TestParamInfo<Share>& p) { return std::string(p.param.name); });

TEST_F(DoorTest, ARefusalAtTheHeadNamesTheAllowedPage) {
  ServerConfig c;
  c.submitPerSecond = 1;
  c.submitBurst = 1;
  c.allowOrigins = {"http://localhost:8080"};
  StartServer(c);
  httplib::Headers page{{"Origin", "http://localhost:8080"}};
  client->Post("/api/runs", page, "{}", "application/json");
  auto r = client->Post("/api/runs", page, "{}", "application/json");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 429);
  EXPECT_EQ(r->get_header_value("Access-Control-Allow-Origin"), "http://localhost:8080");
}

}  // namespace
}  // namespace sb::server
