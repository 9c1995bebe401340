// The game's side of the shared leaderboard against a real server on loopback: runs are sent, wait
// on disk while the server is away, and come back on the board with the server's own score.
#include "sdk/services/run_poster.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <thread>

#include "engine/file_system.h"
#include "engine/main_thread_queue.h"
#include "replay/replay_format.h"
#include "server/run_identity.h"
#include "tests/engine/log_capture.h"
#include "tests/server/server_fixture.h"

namespace sb::server {
namespace {

// A loopback port nobody listens on now.
int FreePort() {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  close(fd);
  return ntohs(a.sin_port);
}

// Polls, draining the main-thread queue as a frame would, for at most ten seconds.
bool Eventually(const std::function<bool()>& done) {
  for (int i = 0; i < 1000; ++i) {
    MainThreadQueue::Drain();
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

class RunPosterTest : public ServerFixture {
 protected:
  static void SetUpTestSuite() {
    folder = new test::TempFolder;
    run = new std::string(RecordRun(*folder, 11, 20000));
  }
  static void TearDownTestSuite() {
    delete run;
    delete folder;
  }
  void StartAt(int port) {
    ServerConfig c;
    c.submitPerSecond = 0;
    c.maxFrames = 20'000;
    StartServer(c, {"Sqlite", OpenSqlite}, port);
  }
  // The poster of the installation that played the run: its data folder holds that key.
  std::unique_ptr<RunPoster> Poster(int port) {
    std::error_code ec;
    std::filesystem::copy_file(PlayerFolder() / SigningKey::kFileName, temp / SigningKey::kFileName,
                               std::filesystem::copy_options::skip_existing, ec);
    EXPECT_FALSE(ec) << ec.message();
    return std::make_unique<RunPoster>(RunPosterOptions{"http://127.0.0.1:" + std::to_string(port), queueFile, "Ann"});
  }
  // The server's re-play finished, the poster's next fetch shows the run.
  void ExpectOnTheGlobalBoard(RunPoster& poster) {
    server->WaitIdle();
    poster.RetryNow();
    ASSERT_TRUE(Eventually([&] { return poster.board().answered && !poster.board().top.empty(); }));
    EXPECT_EQ(poster.board().top[0].player, "Ann");
    EXPECT_EQ(poster.board().top[0].score, TrueScore(*run));
    EXPECT_EQ(poster.board().top[0].rank, 1);
  }

  test::LogCapture log;
  std::filesystem::path queueFile = temp / RunPoster::kFileName;
  static test::TempFolder* folder;
  static std::string* run;
};
test::TempFolder* RunPosterTest::folder = nullptr;
std::string* RunPosterTest::run = nullptr;

TEST_F(RunPosterTest, AFinishedRunIsRankedWithTheServersScore) {
  StartAt(0);
  auto poster = Poster(server->port());
  poster->Submit(*run);
  ASSERT_TRUE(Eventually([&] { return poster->Pending() == 0; }));
  ExpectOnTheGlobalBoard(*poster);
}

TEST_F(RunPosterTest, ARunPlayedUnderAnotherKeyIsRefusedShownOnTheCardAndKeptAside) {
  StartAt(0);
  // The data folder's key is not the one the run was played with (a key made anew, say).
  auto poster = std::make_unique<RunPoster>(
      RunPosterOptions{"http://127.0.0.1:" + std::to_string(server->port()), temp / "elsewhere" / RunPoster::kFileName, "Ann"});
  poster->Submit(*run);
  EXPECT_TRUE(Eventually([&] { return poster->Pending() == 0; })) << "the server's answer is final";
  server->WaitIdle();
  EXPECT_TRUE(Get("/api/top").body["entries"].empty());
  // The card says why, and the run itself is kept beside the queue.
  ASSERT_TRUE(Eventually([&] { return !poster->board().refusal.empty(); }));
  EXPECT_NE(poster->board().refusal.find("key"), std::string::npos) << poster->board().refusal;
  std::filesystem::path kept = temp / "elsewhere" / RunPoster::kRefusedFolderName;
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(kept)) files.push_back(entry.path());
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files::ReadAll(files[0], ReplayFormat::kMaxReplayBytes).value_or(""), *run);
}

// A name the server will never take is not sent again and again: the runs wait for another name,
// the card is told, and the log names the file where the player writes one.
TEST_F(RunPosterTest, ANameTheServerRefusesKeepsTheRunsWaitingAndSaysWhereToChooseAnother) {
  StartAt(0);
  auto poster = Poster(server->port());
  poster.reset();  // the key is in place; a poster under a name with a tab in it
  poster = std::make_unique<RunPoster>(
      RunPosterOptions{"http://127.0.0.1:" + std::to_string(server->port()), queueFile, "Ann\tSmith"});
  poster->Submit(*run);
  ASSERT_TRUE(Eventually([&] { return !poster->board().nameRefused.empty(); }));
  EXPECT_EQ(poster->Pending(), 1u);
  EXPECT_TRUE(log.Has(LogLevel::Error, {"refuses the name", RunPoster::kNameFileName}));
  server->WaitIdle();
  EXPECT_TRUE(Get("/api/top").body["entries"].empty());
}

// The server could not play the run (its replayer crashed, every time): "error" is its trouble,
// so the game keeps the run and sends it again, and it is ranked once the server can play it.
TEST_F(RunPosterTest, ARunTheServerCouldNotPlayIsKeptAndRankedWhenSentAgain) {
  std::filesystem::path crashing = temp / "crashing.sh";
  test::TempFolder::WriteText(crashing, "#!/bin/sh\nkill -SEGV $$\n");
  chmod(crashing.c_str(), 0755);
  ServerConfig c;
  c.submitPerSecond = 0;
  c.maxFrames = 20'000;
  c.replayer = crashing;
  StartServer(c);
  int port = server->port();
  auto poster = Poster(port);
  poster->Submit(*run);
  ASSERT_TRUE(Eventually([&] { return poster->board().answered; }));
  server->WaitIdle();
  ASSERT_EQ(Get("/api/runs/" + RunIdentity(*ReplayFormat::Decode(*run).replay)).body["status"], "error");
  poster->RetryNow();
  ASSERT_TRUE(Eventually([&] { return poster->board().answered; }));
  EXPECT_EQ(poster->Pending(), 1u) << "an error is never the end of a run";
  server.reset();
  store.reset();  // its file's lock goes with it
  StartAt(port);  // the same store, a server that can play it
  poster->RetryNow();
  ASSERT_TRUE(Eventually([&] { return poster->Pending() == 0; }));
  ExpectOnTheGlobalBoard(*poster);
}

TEST_F(RunPosterTest, ARunMadeOfflineWaitsOnDiskAcrossRestartsAndIsSentLater) {
  int port = FreePort();
  {
    auto poster = Poster(port);
    poster->Submit(*run);
    ASSERT_TRUE(Eventually([&] { return poster->board().failedTries > 0; }));
    EXPECT_EQ(poster->Pending(), 1u);
  }
  ASSERT_TRUE(files::Exists(queueFile));
  auto poster = Poster(port);
  EXPECT_EQ(poster->Pending(), 1u) << "the queue is read back by the next session";
  StartAt(port);
  poster->RetryNow();
  ASSERT_TRUE(Eventually([&] { return poster->Pending() == 0; }));
  ExpectOnTheGlobalBoard(*poster);
}

TEST(RunPosterQueueTest, KeepsTheNewestRunsWhenFull) {
  test::LogCapture log;
  test::TempFolder temp;
  RunPosterOptions o{"http://127.0.0.1:" + std::to_string(FreePort()), temp / RunPoster::kFileName, "Ann", 3};
  {
    RunPoster poster(o);
    for (int i = 0; i < 5; ++i) poster.Submit("run" + std::to_string(i));
    EXPECT_EQ(poster.Pending(), 3u);
  }
  nlohmann::json saved = nlohmann::json::parse(test::TempFolder::ReadText(o.queueFile));
  EXPECT_EQ(saved, (nlohmann::json{EncodeBase64("run2"), EncodeBase64("run3"),
                                   EncodeBase64("run4")}));
}

TEST(RunPosterQueueTest, KeepsTheNewestRunsOfALongerFileAtLoad) {
  test::LogCapture log;
  test::TempFolder temp;
  RunPosterOptions o{"http://127.0.0.1:" + std::to_string(FreePort()), temp / RunPoster::kFileName, "Ann", 3};
  nlohmann::json file = nlohmann::json::array();
  for (int i = 0; i < 5; ++i) file.push_back(EncodeBase64("run" + std::to_string(i)));
  test::TempFolder::WriteText(o.queueFile, file.dump());
  {
    RunPoster poster(o);
    EXPECT_EQ(poster.Pending(), 3u);
    poster.Submit("run5");
  }
  nlohmann::json saved = nlohmann::json::parse(test::TempFolder::ReadText(o.queueFile));
  EXPECT_EQ(saved, (nlohmann::json{EncodeBase64("run3"), EncodeBase64("run4"), EncodeBase64("run5")}));
}

struct UrlCase {
  const char* name;
  const char* url;
  bool valid;
};

class RunPosterUrlTest : public testing::TestWithParam<UrlCase> {};

TEST_P(RunPosterUrlTest, OnlyPlainHttpHostAndPort) {
  EXPECT_EQ(RunPoster::ParseUrl(GetParam().url).has_value(), GetParam().valid);
}

const UrlCase kUrls[] = {
    {"HostAndPort", "http://127.0.0.1:8080", true},
    {"TrailingSlash", "http://scores.example/", true},
    {"Https", "https://scores.example", true},
    {"HttpsWithPort", "https://scores.example:8443/", true},
    {"AnotherScheme", "ftp://scores.example", false},
    {"NoScheme", "127.0.0.1:8080", false},
    {"PortOutOfRange", "http://host:70000", false},
    {"PortNotANumber", "http://host:80x", false},
    {"PathAfterHost", "http://host/api", false},
    {"Empty", "", false},
};
INSTANTIATE_TEST_SUITE_P(Urls, RunPosterUrlTest, testing::ValuesIn(kUrls),
                         [](const testing::TestParamInfo<UrlCase>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace sb::server
