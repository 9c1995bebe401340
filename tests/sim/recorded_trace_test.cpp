// Runs played against traces recorded earlier: the same seed, clock, frame times and taps must give
// the same frames to the last bit, so that work on the engine's speed cannot change a run (replays
// on the leaderboard server would stop matching). Each fixture line is one frame: its number, the
// score, the run's diamonds and a digest of the exact bits of everything that moves.
// SWITCHBACK_RECORD_TRACES=1 writes the fixtures anew instead of comparing (only when a change of
// behaviour is meant).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "gameplay/camera_move.h"
#include "gameplay/player_script.h"
#include "engine/data_folders.h"
#include "engine/game_object.h"
#include "engine/math.h"
#include "engine/rigidbody.h"
#include "engine/scene.h"
#include "engine/time.h"
#include "engine/transform.h"
#include "sim/simulator.h"
#include "tests/engine/log_capture.h"
#include "tests/engine/temp_folder.h"

namespace sb::test {
namespace {

struct TraceCase {
  const char* name;
  // The path's first tile after the start platform: "LeftTile" or "TopTile".
  const char* firstTile;
  std::vector<std::string> args;
};

void PrintTo(const TraceCase& c, std::ostream* out) { *out << c.name; }

// 64-bit FNV-1a over the bit patterns fed to it.
class Digest {
 public:
  template <class T>
  void Add(const T& value) {
    unsigned char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    for (unsigned char b : bytes) hash_ = (hash_ ^ b) * 0x100000001b3ull;
  }
  void Add(Vec3 v) {
    Add(v.x);
    Add(v.y);
    Add(v.z);
  }
  void Add(Quat q) {
    Add(q.x);
    Add(q.y);
    Add(q.z);
    Add(q.w);
  }
  uint64_t value() const { return hash_; }

 private:
  uint64_t hash_ = 0xcbf29ce484222325ull;
};

// Everything a frame leaves behind that a later frame or a verifier could see.
std::string FrameLine(Simulator& sim) {
  PlayerScript* p = PlayerScript::Instance();
  Digest d;
  d.Add(Time::Clock());
  d.Add(Time::DeltaTime());
  d.Add(static_cast<int>(p->playState));
  d.Add(p->isDead);
  d.Add(p->speed);
  d.Add(p->TileMaterial->color.r);
  d.Add(p->TileMaterial->color.g);
  d.Add(p->TileMaterial->color.b);
  d.Add(CameraMove::Instance()->transform().position());
  if (auto* body = p->GetComponent<Rigidbody>()) d.Add(body->velocity.get());
  for (const auto& object : sim.session().scene().objects()) {
    d.Add(object->activeInHierarchy());
    d.Add(object->transform.position());
    d.Add(object->transform.rotation());
  }
  char line[96];
  std::snprintf(line, sizeof line, "%lld %d %u %016llx", static_cast<long long>(sim.frame()), p->ScoreNum,
                p->diamondNum, static_cast<unsigned long long>(d.value()));
  return line;
}

// The kind of tile placed at one of the start platform's attach points.
std::string FirstTile(const Scene& scene) {
  GameObject* platform = scene.FindObjectByName("CurrentTile");
  if (!platform) return "no start platform";
  for (const char* kind : {"LeftTile", "TopTile"}) {
    GameObject* point = platform->Find(kind == std::string("LeftTile") ? "Tile/LeftAttachPoint" : "Tile/TopAttachPoint");
    for (const auto& object : scene.objects())
      if (object->name == kind && object->activeInHierarchy() && point &&
          object->transform.position() == point->transform.position())
        return kind;
  }
  return "none";
}

struct Played {
  std::vector<std::string> lines;
  std::string firstTile;
};

Played Play(const TraceCase& c, const TempFolder& temp) {
  std::vector<std::string> args = c.args;
  args.insert(args.end(), {"--data-dir", (temp / "data").string()});
  SimParse parsed = ParseSimOptions(args);
  EXPECT_TRUE(parsed.options) << parsed.error;
  Played played;
  if (!parsed.options) return played;
  Simulator sim(*parsed.options);
  auto reading = sim.session().Enter();  // the frame lines read the simulator's game
  while (!sim.Finished()) {
    sim.Step();
    if (sim.frame() == 1) played.firstTile = FirstTile(sim.session().scene());
    played.lines.push_back(FrameLine(sim));
  }
  return played;
}

std::filesystem::path FixtureOf(const TraceCase& c) {
  return std::filesystem::path(SWITCHBACK_SOURCE_DIR) / "tests" / "sim" / "traces" / (std::string(c.name) + ".trace");
}

std::vector<std::string> ReadLines(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

void Write(const std::filesystem::path& file, const std::vector<std::string>& lines) {
  std::ofstream out(file);
  for (const std::string& line : lines) out << line << '\n';
}

class RecordedTraceTest : public ::testing::TestWithParam<TraceCase> {};

TEST_P(RecordedTraceTest, FramesMatchTheRecording) {
  LogCapture log;
  TempFolder temp;
  const TraceCase& c = GetParam();
  Played played = Play(c, temp);
  const std::vector<std::string>& lines = played.lines;
  DataFolders::Reset();
  EXPECT_EQ(played.firstTile, c.firstTile) << "the table covers paths starting either way";
  if (const char* record = std::getenv("SWITCHBACK_RECORD_TRACES"); record && std::string(record) == "1") {
    Write(FixtureOf(c), lines);
    GTEST_SKIP() << "recorded " << FixtureOf(c);
  }
  std::vector<std::string> recorded = ReadLines(FixtureOf(c));
  ASSERT_FALSE(recorded.empty()) << "no recording at " << FixtureOf(c);
  for (size_t i = 0; i < std::min(lines.size(), recorded.size()); ++i)
    ASSERT_EQ(lines[i], recorded[i]) << "first frame that differs (frame score diamonds digest)";
  EXPECT_EQ(lines.size(), recorded.size());
}

const std::vector<std::string> kPlain = {"--clock", "2024-03-09T10:11:12"};

std::vector<std::string> Args(std::vector<std::string> more) {
  std::vector<std::string> args = kPlain;
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

INSTANTIATE_TEST_SUITE_P(
    Runs, RecordedTraceTest,
    ::testing::Values(
        TraceCase{"PathStartsLeft", "LeftTile", Args({"--seed", "3", "--autoplay", "--frames", "1500"})},
        TraceCase{"PathStartsForward", "TopTile", Args({"--seed", "11", "--autoplay", "--frames", "1500"})},
        TraceCase{"PowerUps", "LeftTile", Args({"--seed", "7", "--autoplay", "--dt", "0.0333", "--frames", "5000"})},
        TraceCase{"RetriesAfterMisses", "LeftTile",
                  Args({"--seed", "4", "--bot", "human", "--bot-seed", "2", "--retry", "--frames", "6000"})},
        TraceCase{"UnevenFrameTimes", "TopTile", Args({"--seed", "21", "--autoplay", "--dt-file",
                                            SWITCHBACK_SOURCE_DIR "/tests/sim/traces/uneven_frames.txt",
                                            "--frames", "1200"})}),
    [](const ::testing::TestParamInfo<TraceCase>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace sb::test
