#pragma once
// A leaderboard server on loopback over a scratch store, and recorded bot runs to send it.
#include <gtest/gtest.h>
#include <httplib.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "signing/signing_key.h"
#include "server/encoding.h"
#include "server/leaderboard_server.h"
#include "tests/engine/temp_folder.h"
#include "tests/server/store_backends.h"

namespace sb::server {

// Makes folder an installation with a key of its own that is the same on every test run (a run
// keyed to it plays the same way each time): fill is every byte of its private half.
std::optional<SigningKey> FixedKey(const std::filesystem::path& folder, unsigned char fill);
// The player's installation, one for the whole test program: its signing key keys the runs
// RecordRun records, and it is the fixture's `key`.
const std::filesystem::path& PlayerFolder();
// A bot run of the simulator, played until the ball fell as the installation in keyFolder plays
// it (keyed to its key), recorded: the replay file's bytes.
std::string RecordRun(const test::TempFolder& temp, int32_t seed, int64_t frames,
                      const std::filesystem::path& keyFolder = PlayerFolder());
// One honest run of 20,000 frames (seed 11), recorded once for the whole test program.
const std::string& HonestRun();
// The score the run's re-play counts.
int32_t TrueScore(const std::string& bytes);

class ServerFixture : public testing::Test {
 protected:
  // On any free port unless told one.
  void StartServer(ServerConfig c, const Backend& backend = {"Sqlite", OpenSqlite}, int port = 0) {
    c.port = port;
    server.reset();  // before the store it uses
    if (c.replayer.empty()) c.replayer = SWITCHBACK_REPLAYER;
    store = backend.open(temp);
    if (!store) GTEST_SKIP() << kNoPostgres;
    ASSERT_TRUE(store->Migrate()) << store->error();
    server = std::make_unique<LeaderboardServer>(c, *store, [this] { return now; });
    ASSERT_TRUE(server->Start()) << server->error();
    client = std::make_unique<httplib::Client>("127.0.0.1", server->port());
  }
  void TearDown() override {
    if (server) server->Stop();
  }

  struct Answer {
    int status = 0;
    nlohmann::json body;
  };
  Answer Post(const nlohmann::json& body) { return PostText(body.dump()); }
  Answer PostText(const std::string& text) {
    auto r = client->Post("/api/runs", text, "application/json");
    if (!r) return {};
    return {r->status, nlohmann::json::parse(r->body, nullptr, false)};
  }
  Answer Get(const std::string& path) {
    auto r = client->Get(path.c_str());
    if (!r) return {};
    return {r->status, nlohmann::json::parse(r->body, nullptr, false)};
  }
  // Signed as the game signs it, with this fixture's key unless another is given.
  nlohmann::json Submission(const std::string& player, const std::string& replay, const SigningKey* by = nullptr) {
    const SigningKey& k = by ? *by : *key;
    return {{"player", player},
            {"replay", EncodeBase64(replay)},
            {"key", k.PublicKeyHex()},
            {"signature", k.SignHex(SigningKey::RunMessage(player, replay))}};
  }
  // Submits, waits for the re-play, and returns what became of it.
  nlohmann::json SubmitAndSettle(const nlohmann::json& body) {
    Answer a = Post(body);
    EXPECT_EQ(a.status, 202) << a.body.dump();
    server->WaitIdle();
    return Get("/api/runs/" + a.body.value("id", std::string())).body;
  }

  test::TempFolder temp;
  std::optional<SigningKey> key = SigningKey::LoadOrCreate(PlayerFolder());  // the player's, who played the runs
  std::optional<SigningKey> otherKey = FixedKey(temp / "other-key", 0xA7);   // an attacker's
  double now = 0;
  std::unique_ptr<RunStore> store;
  std::unique_ptr<LeaderboardServer> server;
  std::unique_ptr<httplib::Client> client;
};

}  // namespace sb::server
