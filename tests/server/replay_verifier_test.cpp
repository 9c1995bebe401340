// The verifier's processes: what a re-play may not do on the server, and how a process that
// misbehaves is ended and replaced.
#include "server/replay_verifier.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "replay/replay_format.h"
#include "replay/replay_player.h"
#include "scene/game_session.h"
#include "tests/engine/log_capture.h"
#include "tests/server/server_fixture.h"
#include "ui/ui_manger.h"
#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/math.h"

namespace sb::server {
namespace {

using test::TempFolder;
namespace fs = std::filesystem;

void WriteScript(const fs::path& file, const std::string& text) {
  TempFolder::WriteText(file, "#!/bin/sh\n" + text);
  chmod(file.c_str(), 0755);
}

// With an error code, a folder that cannot be opened gives an empty list instead of an exception.
std::vector<fs::path> Entries(const fs::path& folder, const std::string& prefix) {
  std::vector<fs::path> out;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec))
    if (e.path().filename().string().rfind(prefix, 0) == 0) out.push_back(e.path());
  return out;
}

// Gone, or a zombie waiting for whoever adopted it: either way it runs no more.
bool Ended(pid_t pid) {
  // 200 tries 10 ms apart, so it gives up after about two seconds.
  for (int i = 0; i < 200; ++i) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string pidText, name, state;
    // The line starts with the pid, the program's name in parentheses and the state letter.
    // Reading by blanks finds the state only while that name has no space in it. A process that is
    // gone has no file, so the extraction fails and counts as ended.
    if (!(stat >> pidText >> name >> state) || state == "Z") return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// The recorded run with a click on each named menu button before it: a player pressing RATE and
// SHARE before playing.
std::string PressingFirst(const std::string& bytes, const std::vector<std::string>& buttons) {
  // The bytes must hold a valid replay, as the result is used without a check.
  Replay r = *ReplayFormat::Decode(bytes).replay;
  std::vector<Vec2> points;
  {
    ReplayPlayer probe(r);
    // The buttons are looked up and measured while the probe's world is entered; only the plain
    // points outlive this block.
    WorldScope reading = probe.Enter();
    for (const std::string& name : buttons) {
      GameObject* button = UiManger::Instance()->mainMenuPanel->Find(name);
      EXPECT_NE(button, nullptr) << name;
      if (button) points.push_back(ScreenPointOf(*button));
    }
  }
  // Each click takes two frames, a press and then a release. Two buttons add 4: presses on frames
  // 0 and 2, releases on 1 and 3, and what was recorded on frame 0 moves to frame 4.
  auto added = static_cast<uint32_t>(2 * points.size());
  for (ReplayInput& in : r.inputs) in.frame += added;
  // Resizes shift by the same amount as the inputs, or they would come too early for the run they
  // belong to.
  for (ReplayResize& rs : r.resizes) rs.frame += added;
  std::vector<ReplayInput> clicks;
  for (size_t i = 0; i < points.size(); ++i) {
    clicks.push_back({static_cast<uint32_t>(2 * i), InputFrame::PressAt(points[i])});
    clicks.push_back({static_cast<uint32_t>(2 * i + 1), InputFrame::ReleaseAt(points[i])});
  }
  // At the front, so that the inputs stay in order of frame.
  r.inputs.insert(r.inputs.begin(), clicks.begin(), clicks.end());
  // One time for each added frame, at 60 frames a second, so that the recorded times still line up
  // with their own frames.
  r.frameTimes.insert(r.frameTimes.begin(), added, 1.0f / 60);
  return ReplayFormat::Encode(r);
}

// The honest run is recorded once for the whole suite and only read afterwards; a test that needs
// another run derives it from a copy.
class ReplayVerifierTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Needed only while recording: the folder goes when this function returns, and the run lives
    // on as bytes in memory.
    TempFolder recording;
    honest_ = new std::string(RecordRun(recording, 12, 20000));
  }
  static void TearDownTestSuite() { delete honest_; }
  static const std::string& Honest() { return *honest_; }

  TempFolder temp;

 private:
  static inline std::string* honest_ = nullptr;
};

// A program named xdg-open, first on the PATH, that leaves a file behind when started.
class FakeOpener {
 public:
  explicit FakeOpener(const TempFolder& temp) : bin_(temp / "bin"), mark_(temp / "opened") {
    fs::create_directories(bin_);
    WriteScript(bin_ / "xdg-open", "touch " + mark_.string() + "\n");
    const char* path = std::getenv("PATH");
    oldPath_ = path ? path : "";
    // The folder goes in front of the old PATH, so this xdg-open is found before a real one. Child
    // processes inherit PATH when they start, so the opener must be built before the verifier.
    setenv("PATH", (bin_.string() + ":" + oldPath_).c_str(), 1);
  }
  ~FakeOpener() { setenv("PATH", oldPath_.c_str(), 1); }
  bool Started() const { return fs::exists(mark_); }

 private:
  fs::path bin_, mark_;
  std::string oldPath_;
};

// The run is first played in this process to show that the clicks do reach the page opener.
// Without that, a missing mark could just mean that the clicks had hit nothing. One FakeOpener
// watches both plays.
TEST_F(ReplayVerifierTest, AReplayPressingRateAndShareStartsNoProgramInProcessOrInTheVerifier) {
  std::string pressing = PressingFirst(Honest(), {"RateButton", "ShareButton"});
  FakeOpener opener(temp);
  {
    test::LogCapture log;
    ReplayPlayer player(*ReplayFormat::Decode(pressing).replay);
    player.Run();
    EXPECT_TRUE(log.Has(LogLevel::Info, {"Opening http"})) << "the RATE press reached the page opener";
  }
  ReplayVerifier verifier(SWITCHBACK_REPLAYER, {});
  Verdict v = verifier.Verify(pressing);
  EXPECT_TRUE(v.played) << v.reason;
  EXPECT_FALSE(opener.Started());
}

TEST_F(ReplayVerifierTest, AReplayerPastItsLimitIsKilledWithItsWholeProcessGroup) {
  // It leaves a child running, named by an empty file (a replayer may write no bytes), and stalls.
  WriteScript(temp / "stall.sh", "sleep 60 &\ntouch " + (temp / "child-").string() + "$!\nexec sleep 60\n");
  ReplayVerifier verifier(temp / "stall.sh", {0.5});
  auto start = std::chrono::steady_clock::now();
  Verdict v = verifier.Verify(Honest());
  // The script would sleep for 60 seconds, so an answer within 5 shows that the limit of 0.5 cut
  // it short.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  EXPECT_TRUE(v.failed) << "out of time is the server's trouble, not the run's";
  EXPECT_NE(v.reason.find("longer than"), std::string::npos) << v.reason;
  std::vector<fs::path> children = Entries(temp.Path(), "child-");
  ASSERT_EQ(children.size(), 1u);
  // "child-" is 6 characters and the rest is the pid the shell put in $!: "child-4321" gives 4321.
  pid_t child = std::stoi(children[0].filename().string().substr(6));
  EXPECT_TRUE(Ended(child)) << "the replayer's own child is killed with it";
}

TEST_F(ReplayVerifierTest, ACrashedReplayerIsReplacedAndTheNextRunIsVerified) {
  fs::path crashed = temp / "crashed";
  // The mark is made before the signal is sent, so the second start finds it and goes on to the
  // real replayer. SWITCHBACK_REPLAYER is a string literal and joins its neighbours in the script.
  WriteScript(temp / "crash-once.sh", "if [ ! -e " + crashed.string() + " ]; then touch " + crashed.string() +
                                          "; kill -SEGV $$; fi\nexec " SWITCHBACK_REPLAYER "\n");
  ReplayVerifier verifier(temp / "crash-once.sh", {});
  Verdict first = verifier.Verify(Honest());
  EXPECT_FALSE(first.played);
  // A crash sets failed, whereas a file refused for its content leaves it false; both leave played
  // false.
  EXPECT_TRUE(first.failed);
  EXPECT_NE(first.reason.find("signal 11"), std::string::npos) << first.reason;
  Verdict next = verifier.Verify(Honest());
  EXPECT_TRUE(next.played && next.ended && next.matchesRecording) << next.reason;
}

TEST_F(ReplayVerifierTest, AReplayerPlaysItsShareOfRunsAndAFreshOneTakesOver) {
  // Each start leaves one file named after the shell's pid, so counting files counts processes.
  // The exec then turns that same process into the replayer.
  WriteScript(temp / "counted.sh", "touch " + (temp / "started-").string() + "$$\nexec " SWITCHBACK_REPLAYER "\n");
  VerifierOptions o;
  o.runsPerProcess = 2;
  ReplayVerifier verifier(temp / "counted.sh", o);
  for (int i = 0; i < 5; ++i) {
    Verdict v = verifier.Verify(Honest());
    EXPECT_TRUE(v.played && v.matchesRecording) << i << ": " << v.reason;
  }
  // The count is exact: runs 0 and 1, 2 and 3, then 4 alone. A process started for each run would
  // leave five files.
  EXPECT_EQ(Entries(temp.Path(), "started-").size(), 3u) << "two runs each: 2 + 2 + 1";
}

TEST_F(ReplayVerifierTest, AFileThatIsNoReplayIsRefusedAndTheReplayerServesOn) {
  WriteScript(temp / "counted.sh", "touch " + (temp / "started-").string() + "$$\nexec " SWITCHBACK_REPLAYER "\n");
  ReplayVerifier verifier(temp / "counted.sh", {});
  Verdict bad = verifier.Verify("not a replay");
  EXPECT_FALSE(bad.played);
  EXPECT_FALSE(bad.failed) << "refused for what is in it";
  EXPECT_EQ(bad.reason, "not a replay file");
  EXPECT_TRUE(verifier.Verify(Honest()).matchesRecording);
  // One file after two calls: the process that refused the bad bytes also played the honest run.
  EXPECT_EQ(Entries(temp.Path(), "started-").size(), 1u);
}

// An idle replayer that died while it waited is known dead before any run is given to it.
TEST(VerifierProcessTest, AProcessKilledWhileIdleIsNoLongerAlive) {
  std::string why;
  std::unique_ptr<VerifierProcess> idle = VerifierProcess::Start(SWITCHBACK_REPLAYER, {}, why);
  ASSERT_TRUE(idle) << why;
  EXPECT_TRUE(idle->Alive());
  kill(idle->pid(), SIGKILL);
  // A signal takes effect in its own time, so the test waits for the process to end before asking
  // Alive again.
  ASSERT_TRUE(Ended(idle->pid()));
  EXPECT_FALSE(idle->Alive());
  // A child can be reaped just once, so the second answer cannot come from waiting on it again.
  EXPECT_FALSE(idle->Alive()) << "and stays so once reaped";
}

}  // namespace
}  // namespace sb::server
