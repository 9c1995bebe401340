// A game killed at any moment of a save leaves each file whole: the old record or the new one,
// never half of each, and the next start leaves no temporary file behind.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/file_system.h"
#include "engine/json_file.h"
#include "engine/log.h"
#include "engine/preference_store.h"
#include "progress/data.h"
#include "tests/engine/log_capture.h"
#include "tests/engine/temp_folder.h"
#include "engine/json_record.h"

namespace sb::test {
namespace {
namespace fs = std::filesystem;

// The writer's process, its stdout readable: one byte a completed save.
struct Writer {
  pid_t pid = -1;
  int out = -1;

  static Writer Start(const fs::path& dir) {
    int fds[2];
    if (::pipe(fds) != 0) return {};
    pid_t pid = ::fork();
    if (pid == 0) {
      ::dup2(fds[1], 1);
      ::close(fds[0]);
      ::close(fds[1]);
      ::execl(SWITCHBACK_SAVE_LOOP, SWITCHBACK_SAVE_LOOP, dir.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(fds[1]);
    return {pid, fds[0]};
  }
  bool AwaitSaves(int n) {
    char byte;
    for (int i = 0; i < n; ++i)
      if (::read(out, &byte, 1) != 1) return false;
    return true;
  }
  void Kill() {
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::close(out);
  }
};

struct Stored {
  int64_t diamonds = -1, best = -1;
};

// Reads both files as the next start would and checks each is one whole record.
Stored ReadWhole(const fs::path& dir) {
  Stored s;
  Data record;
  std::string problem;
  if (auto text = files::ReadAll(dir / "PlayerData.json", files::kMaxRecordBytes, &problem)) {
    EXPECT_EQ(FromJson(*text, record, &problem), JsonReadStatus::Ok) << problem << "\n" << *text;
    const std::string name = "ball-" + std::to_string(record.diamonds);
    EXPECT_EQ(record.balls, std::vector<std::string>(1 + record.diamonds % 3, name)) << *text;
    EXPECT_EQ(record.color.r, float(record.diamonds % 256) / 255.0f) << *text;
    s.diamonds = record.diamonds;
  }
  if (auto text = files::ReadAll(dir / "prefs.json", files::kMaxRecordBytes, &problem)) {
    auto document = nlohmann::json::parse(*text, nullptr, false);
    EXPECT_FALSE(document.is_discarded()) << *text;
    if (!document.is_discarded()) s.best = document["ints"].value("HighestScore", int64_t{-1});
  }
  return s;
}

std::vector<std::string> Entries(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

volatile uint32_t sink;

TEST(KillTest, EveryFileHoldsTheOldOrTheNewRecordAfterAKillMidSave) {
  LogCapture log;  // the clean-ups below report what they removed
  TempFolder temp;
  // In memory where the machine has it: a kill tests the process, not the disk, and fsync is free there.
  std::string pattern = fs::is_directory("/dev/shm") ? "/dev/shm/sb-kill-XXXXXX" : (temp / "kill-XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const fs::path dir = pattern;
  struct Cleanup {
    fs::path dir;
    ~Cleanup() {
      std::error_code ec;
      fs::remove_all(dir, ec);
    }
  } cleanup{dir};
  fs::create_directories(dir);
  std::mt19937 random(20261224);  // the kill moments differ run to run anyway; the seed fixes the pattern
  Stored last;
  int interruptedWrites = 0;
  for (int kill = 0; kill < 1000; ++kill) {
    SCOPED_TRACE("kill " + std::to_string(kill));
    Writer writer = Writer::Start(dir);
    ASSERT_GT(writer.pid, 0);
    ASSERT_TRUE(writer.AwaitSaves(1 + static_cast<int>(random() % 3)));
    // A few thousand spins more: the kill lands anywhere within the next save.
    for (uint32_t spin = random() % 40000; spin > 0; --spin) sink = spin;
    writer.Kill();
    Stored now = ReadWhole(dir);
    // Saves go progress file first, then preferences: the two counters differ by at most one.
    ASSERT_GE(now.diamonds, last.diamonds + 1) << "each start saved at least once";
    ASSERT_TRUE(now.best == now.diamonds || now.best == now.diamonds - 1) << now.best << " vs " << now.diamonds;
    last = now;
    std::vector<std::string> names = Entries(dir);
    interruptedWrites += names.size() > 2;
    for (const std::string& name : names) ASSERT_EQ(name.find(".bad-"), std::string::npos) << name;
    if (HasFatalFailure() || HasFailure()) break;
  }
  // The next start: the game's own clean-up leaves just the two files.
  PlayerPrefs::Open(dir / "prefs.json");
  files::RemoveStaleTemps(dir / "PlayerData.json");
  PlayerPrefs::Close();
  EXPECT_EQ(Entries(dir), (std::vector<std::string>{"PlayerData.json", "prefs.json"}));
  RecordProperty("interruptedWrites", interruptedWrites);
}

}  // namespace
}  // namespace sb::test
