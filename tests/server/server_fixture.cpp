/*
 * Makes the material the server tests send: installations with a fixed signing key, bot runs
 * recorded through the simulator, and the score a re-play of those bytes gives. FixedKey writes
 * the key that PlayerFolder's installation holds, RecordRun keys its run to it by default, and
 * TrueScore plays the bytes back independently of any server. The player's folder and the honest
 * run are function statics, built on first use and shared by later callers.
 */
#include "tests/server/server_fixture.h"

#include <cstdio>

#include "engine/data_folders.h"
#include "replay/replay_format.h"
#include "replay/replay_player.h"
#include "sim/simulator.h"
#include "tests/engine/log_capture.h"

namespace sb::server {

using test::TempFolder;

std::optional<SigningKey> FixedKey(const std::filesystem::path& folder, unsigned char fill) {
  static const char* digits = "0123456789abcdef";
  std::filesystem::create_directories(folder);
  std::string hex;
  // Each round adds one byte as two hex digits, 64 in all: a fill of 0xA7 gives "a7" 32 times.
  for (int i = 0; i < 32; ++i) hex += {digits[fill >> 4], digits[fill & 15]};
  TempFolder::WriteText(folder / SigningKey::kFileName, hex + "\n");
  std::filesystem::permissions(folder / SigningKey::kFileName, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  return SigningKey::LoadOrCreate(folder);
}

const std::filesystem::path& PlayerFolder() {
  // The folder is declared before the path because the path's initializer writes the key into it.
  static const TempFolder folder;
  static const std::filesystem::path path = [] {
    FixedKey(folder / "player", 0x11);
    return folder / "player";
  }();
  return path;
}

std::string RecordRun(const TempFolder& temp, int32_t seed, int64_t frames, const std::filesystem::path& keyFolder) {
  test::LogCapture quiet;
  // The seed is in both the replay's name and the data folder's, so runs of different seeds can
  // share one temp folder.
  std::string record = (temp / ("run" + std::to_string(seed) + ".replay")).string();
  SimParse parse = ParseSimOptions({"--seed", std::to_string(seed), "--clock", "2024-05-06T07:08:09", "--autoplay",
                                    "--bot", "human", "--until-dead", "--frames", std::to_string(frames), "--data-dir",
                                    (temp / ("sim" + std::to_string(seed))).string(), "--record", record});
  EXPECT_TRUE(parse.options) << parse.error;
  // EXPECT_TRUE doesn't leave the function, so this return keeps the missing options from being
  // used.
  if (!parse.options) return "";
  SimOptions o = *parse.options;
  o.playerKey = SigningKey::PlayerKey(keyFolder);  // as the program does for --signed
  EXPECT_FALSE(o.playerKey.empty());
  {
    // The simulator is destroyed before the recording is read back, so whatever it finishes on its
    // way out is already done.
    Simulator sim(o);
    std::FILE* sink = std::fopen("/dev/null", "w");
    sim.Run(sink);
    std::fclose(sink);
  }
  return TempFolder::ReadText(record);
}

const std::string& HonestRun() {
  static const test::TempFolder folder;
  static const std::string run = RecordRun(folder, 11, 20000);
  return run;
}

int32_t TrueScore(const std::string& bytes) {
  test::LogCapture quiet;
  ReplayFormat::Decoded d = ReplayFormat::Decode(bytes);
  // Bytes that don't decode give -1 rather than failing the test here.
  if (!d.replay) return -1;
  ReplayPlayer player(*d.replay);
  player.Run();
  int32_t score = player.Outcome().score;
  DataFolders::Reset();
  return score;
}

}  // namespace sb::server
