// What a 202 promises, tried as a crash tries it: servers killed with SIGKILL while runs they
// acknowledged wait or are being re-played. Every acknowledged run is answered and verified once
// it is over, by the restarted server or by the others of the service.
#include <gtest/gtest.h>
#include <httplib.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "replay/replay_format.h"
#include "signing/signing_key.h"
#include "server/encoding.h"
#include "tests/engine/temp_folder.h"
#include "tests/server/server_fixture.h"
#include "tests/server/server_process.h"
#include "tests/server/store_backends.h"

namespace sb::server {
namespace {

using nlohmann::json;
using test::TempFolder;

class DurabilityTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { honest = &HonestRun(); }

  // The honest run with one preference no game reads: another run, played the same.
  static std::string Distinct(int i) {
    Replay r = *ReplayFormat::Decode(*honest).replay;
    json prefs = json::parse(r.prefs.empty() ? "{}" : r.prefs);
    prefs["ints"]["durabilityRun"] = i;
    r.prefs = prefs.dump();
    return ReplayFormat::Encode(r);
  }
  // The replayer, a second slower to start. Each replayer re-plays one run, so every verification
  // takes that second however fast the machine is: the runs sent are still waiting at the kill.
  void SetUp() override {
    slowReplayer = temp / "slow_replayer.sh";
    TempFolder::WriteText(slowReplayer, "#!/bin/sh\nsleep 1\nexec " SWITCHBACK_REPLAYER "\n");
    chmod(slowReplayer.c_str(), 0755);
  }
  // workers: verifying threads; few enough that the runs sent wait in the queue for a while.
  std::unique_ptr<ServerProcess> Server(const std::vector<std::string>& store, const std::string& name,
                                        const char* workers = "2") {
    std::vector<std::string> args = {"--replayer", slowReplayer.string(), "--runs-per-replayer", "1",
                                     "--submit-rate", "0", "--read-rate", "0"};
    args.insert(args.end(), store.begin(), store.end());
    // A killed server's leases run out after twice the time limit and five seconds more.
    args.insert(args.end(), {"--workers", workers, "--verify-seconds", "4"});
    return std::make_unique<ServerProcess>(args, temp / (name + ".log"));
  }
  // Sends run i under one of the key's names (it may hold kNamesPerKey); its id once acknowledged
  // (202), else empty.
  std::string Send(const ServerProcess& s, int i) {
    std::string player = "p" + std::to_string(i % kNamesPerKey), bytes = Distinct(i);
    json body = {{"player", player},
                 {"replay", EncodeBase64(bytes)},
                 {"key", key->PublicKeyHex()},
                 {"signature", key->SignHex(SigningKey::RunMessage(player, bytes))}};
    httplib::Client c("127.0.0.1", s.port());
    auto r = c.Post("/api/runs", body.dump(), "application/json");
    return r && r->status == 202 ? json::parse(r->body).value("id", "") : "";
  }
  static std::string StatusOf(const ServerProcess& s, const std::string& id) {
    httplib::Client c("127.0.0.1", s.port());
    auto r = c.Get(("/api/runs/" + id).c_str());
    return !r ? "no answer" : r->status == 404 ? "unknown" : json::parse(r->body, nullptr, false).value("status", "?");
  }
  // Waits until no run is queued any more (as s answers) and returns each run's status.
  static std::map<std::string, std::string> Settle(const ServerProcess& s, const std::vector<std::string>& ids) {
    std::map<std::string, std::string> status;
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    for (const std::string& id : ids) {
      while ((status[id] = StatusOf(s, id)) == "queued" && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return status;
  }
  // How many times each run's verdict "verified" was recorded, from every server's log.
  static std::map<std::string, int> RecordedVerdicts(const std::vector<const ServerProcess*>& servers) {
    std::map<std::string, int> count;
    for (const ServerProcess* s : servers) {
      std::istringstream log(s->Log());
      for (std::string line; std::getline(log, line);) {
        // "run ID verified SCORE", and nothing after: a verdict the store did not take says so.
        bool recorded = line.size() > 78 && line.rfind("run ", 0) == 0 && line.compare(68, 10, " verified ") == 0 &&
                        line.find_first_not_of("-0123456789", 78) == std::string::npos;
        if (recorded) ++count[line.substr(4, 64)];
      }
    }
    return count;
  }
  static int BoardSize(const ServerProcess& s) {
    httplib::Client c("127.0.0.1", s.port());
    auto r = c.Get("/api/top?n=100");
    return r ? static_cast<int>(json::parse(r->body)["entries"].size()) : -1;
  }

  TempFolder temp;
  std::filesystem::path slowReplayer;
  std::optional<SigningKey> key = SigningKey::LoadOrCreate(PlayerFolder());  // the key the honest run was played with
  static const std::string* honest;
};
const std::string* DurabilityTest::honest = nullptr;

// One server, its queue full of acknowledged runs, killed; started again on its store.
class KilledServerTest : public DurabilityTest, public testing::WithParamInterface<Backend> {};

TEST_P(KilledServerTest, AnswersAndVerifiesEveryRunItAcknowledgedOnceRestarted) {
  std::vector<std::string> storeArgs = {"--db", (temp / "runs.sqlite").string()};
  if (std::string(GetParam().name) == "Postgres") {
    std::string conninfo = PostgresScratch("killed_test");
    if (conninfo.empty()) GTEST_SKIP() << kNoPostgres;
    storeArgs = {"--postgres", conninfo};
  }
  auto server = Server(storeArgs, "server");
  ASSERT_TRUE(server->Start()) << server->Log();
  std::vector<std::string> ids;
  for (int i = 0; i < 8; ++i) ids.push_back(Send(*server, i));
  int waiting = 0;
  for (const std::string& id : ids) {
    ASSERT_FALSE(id.empty()) << server->Log();
    waiting += StatusOf(*server, id) == "queued";
  }
  server->Kill();
  ASSERT_GT(waiting, 2) << "the kill came too late to prove anything";

  ASSERT_TRUE(server->Start()) << server->Log();
  for (auto& [id, status] : Settle(*server, ids)) EXPECT_EQ(status, "verified") << id;
  for (auto& [id, times] : RecordedVerdicts({server.get()})) EXPECT_EQ(times, 1) << id;
  EXPECT_EQ(BoardSize(*server), kNamesPerKey) << "each name's best";
}

INSTANTIATE_TEST_SUITE_P(Stores, KilledServerTest,
                         testing::Values(Backend{"Sqlite", OpenSqlite}, Backend{"Postgres", OpenPostgres}),
                         [](const testing::TestParamInfo<Backend>& p) { return std::string(p.param.name); });

// Three servers on one PostgreSQL; one is killed while it holds leases. The others take its work
// over once the leases run out, and all three (the killed one started again) answer for all.
TEST_F(DurabilityTest, OnPostgresThreeServersAreOneServiceThroughAKill) {
  std::string conninfo = PostgresScratch("cluster_test");
  if (conninfo.empty()) GTEST_SKIP() << kNoPostgres;
  std::vector<std::unique_ptr<ServerProcess>> servers;
  for (int s = 0; s < 3; ++s) {
    servers.push_back(Server({"--postgres", conninfo}, "server" + std::to_string(s), "1"));
    ASSERT_TRUE(servers.back()->Start()) << servers.back()->Log();
  }
  constexpr int kRuns = 12;  // four seconds of work for three workers: most still wait at the kill
  std::vector<std::string> ids;
  for (int i = 0; i < kRuns; ++i) {
    ids.push_back(Send(*servers[static_cast<size_t>(i % 3)], i));
    ASSERT_FALSE(ids.back().empty()) << servers[static_cast<size_t>(i % 3)]->Log();
  }
  int waiting = 0;
  for (const std::string& id : ids) waiting += StatusOf(*servers[1], id) == "queued";
  servers[0]->Kill();
  ASSERT_GT(waiting, 3) << "the kill came too late to prove anything";

  for (auto& [id, status] : Settle(*servers[1], ids)) EXPECT_EQ(status, "verified") << id;
  ASSERT_TRUE(servers[0]->Start()) << servers[0]->Log();
  for (const auto& s : servers)
    for (const std::string& id : ids) EXPECT_EQ(StatusOf(*s, id), "verified") << "server on " << s->port();
  std::map<std::string, int> recorded = RecordedVerdicts({servers[0].get(), servers[1].get(), servers[2].get()});
  for (auto& [id, times] : recorded) EXPECT_EQ(times, 1) << id << " recorded more than once";
  EXPECT_GE(recorded.size(), size_t{kRuns - 2}) << "only a verdict the kill cut off before its log line is unseen";
  EXPECT_EQ(BoardSize(*servers[2]), kNamesPerKey) << "each name's best";
}

}  // namespace
}  // namespace sb::server
