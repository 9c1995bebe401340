// `switchback submit` sends a replay as the game does: signed with its data folder's key, so the
// server binds the name to that folder's installation.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sys/wait.h>

#include "replay/replay_format.h"
#include "tests/server/server_fixture.h"

namespace sb::server {
namespace {

using nlohmann::json;

class SubmitCommandTest : public ServerFixture {
 protected:
  void SetUp() override {
    StartServer({});
    run = temp / "run.replay";
    // Played as install-a plays, keyed to its key, as a tester records a run to send.
    FixedKey(temp / "install-a", 0x3C);
    std::string sim = std::string(SWITCHBACK_GAME) +
                      " sim --seed 12 --clock 2024-05-06T07:08:09 --bot human --until-dead --frames 20000 --signed" +
                      " --data-dir " + (temp / "install-a").string() + " --record " + run.string() + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(sim.c_str()), 0) << sim;
  }
  struct Result {
    int exitCode = -1;
    json answer;
  };
  // The command as a tester types it, with this server's address.
  Result Submit(const std::string& name, const std::string& installation, const std::filesystem::path& file) {
    std::string command = std::string(SWITCHBACK_GAME) + " submit " + file.string() + " --server http://127.0.0.1:" +
                          std::to_string(server->port()) + " --name " + name + " --data-dir " +
                          (temp / installation).string() + " 2>/dev/null";
    std::FILE* out = popen(command.c_str(), "r");
    if (!out) return {};
    std::string text;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, out)) > 0;) text.append(buffer, n);
    int status = pclose(out);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << "one line: " << text;
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, json::parse(text, nullptr, false)};
  }
  std::filesystem::path run;
};

TEST_F(SubmitCommandTest, SendsASignedRunThatIsVerifiedAndBindsTheNameToItsDataFolder) {
  Result sent = Submit("ann", "install-a", run);
  EXPECT_EQ(sent.exitCode, 0);
  EXPECT_EQ(sent.answer.value("status", ""), "queued") << sent.answer.dump();
  std::string id = sent.answer.value("id", "");
  ASSERT_FALSE(id.empty());
  server->WaitIdle();
  json settled = Get("/api/runs/" + id).body;
  EXPECT_EQ(settled["status"], "verified") << settled.dump();
  EXPECT_EQ(settled["player"], "ann");

  Result again = Submit("ann", "install-a", run);
  EXPECT_EQ(again.exitCode, 0);
  EXPECT_EQ(again.answer.value("id", ""), id) << "the same run, from the same installation, is known";
  EXPECT_EQ(again.answer.value("status", ""), "verified");

  Replay other = *ReplayFormat::Decode(test::TempFolder::ReadText(run)).replay;
  other.random.x ^= 1;
  other.publicKey = SigningKey::PlayerKey(temp / "install-b");  // played by another installation
  test::TempFolder::WriteText(temp / "other.replay", ReplayFormat::Encode(other));
  Result stolen = Submit("ann", "install-b", temp / "other.replay");
  EXPECT_EQ(stolen.exitCode, 1) << "another installation's key cannot use the name";
  EXPECT_EQ(stolen.answer.value("status", ""), "name-taken") << stolen.answer.dump();
}

// The player's key, exported from one machine and imported on another (which had made a key of its
// own): the new machine signs as the old one did, so the name stays the player's.
TEST_F(SubmitCommandTest, AKeyExportedAndImportedOnANewMachineKeepsTheName) {
  Result sent = Submit("ann", "install-a", run);
  ASSERT_EQ(sent.exitCode, 0) << sent.answer.dump();
  server->WaitIdle();
  ASSERT_EQ(Get("/api/runs/" + sent.answer.value("id", "")).body["status"], "verified");
  std::filesystem::path backup = temp / "ann.key";
  std::string game = std::string(SWITCHBACK_GAME) + " key ";
  ASSERT_EQ(std::system((game + "export " + backup.string() + " --data-dir " + (temp / "install-a").string() +
                         " >/dev/null").c_str()), 0);
  EXPECT_EQ(std::filesystem::status(backup).permissions(),
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  EXPECT_NE(std::system((game + "export " + backup.string() + " --data-dir " + (temp / "install-a").string() +
                         " 2>/dev/null").c_str()), 0) << "an existing file is never written over";

  ASSERT_FALSE(SigningKey::PlayerKey(temp / "install-new").empty());  // the new machine's first start
  std::string ownKey = test::TempFolder::ReadText(temp / "install-new" / SigningKey::kFileName);
  ASSERT_EQ(std::system((game + "import " + backup.string() + " --data-dir " + (temp / "install-new").string() +
                         " >/dev/null").c_str()), 0);
  EXPECT_EQ(SigningKey::PlayerKey(temp / "install-new"), SigningKey::PlayerKey(temp / "install-a"));
  EXPECT_EQ(test::TempFolder::ReadText(temp / "install-new" / "signing_key.replaced"), ownKey)
      << "the key it replaced is kept beside it";

  Replay next = *ReplayFormat::Decode(test::TempFolder::ReadText(run)).replay;
  next.random.x ^= 1;  // another run, played on the new machine with the imported key
  test::TempFolder::WriteText(temp / "next.replay", ReplayFormat::Encode(next));
  Result fromNew = Submit("ann", "install-new", temp / "next.replay");
  EXPECT_EQ(fromNew.exitCode, 0) << fromNew.answer.dump();
  EXPECT_EQ(fromNew.answer.value("status", ""), "queued") << "the name is still the player's";
}

}  // namespace
}  // namespace sb::server
