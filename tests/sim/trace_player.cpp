/*
 * Plays one scripted run through the simulator and turns each frame into a text line that can be
 * compared with a recording. PlayTrace parses the case's arguments, steps the simulator until it
 * finishes and calls FrameLine after each step. FrameLine feeds the game's state into a Digest in
 * a fixed order, so reordering, adding or dropping a field changes every recorded line.
 */
#include "tests/sim/trace_player.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "gameplay/camera_move.h"
#include "gameplay/player_script.h"
#include "engine/game_object.h"
#include "engine/math.h"
#include "engine/rigidbody.h"
#include "engine/scene.h"
#include "engine/time.h"
#include "engine/transform.h"
#include "sim/simulator.h"

namespace sb::test {
namespace {

// 64-bit FNV-1a over the bit patterns fed to it.
class Digest {
 public:
  template <class T>
  void Add(const T& value) {
    unsigned char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    for (unsigned char b : bytes) hash_ = (hash_ ^ b) * 0x100000001b3ull;
  }
  // Chosen over the template for an exact Vec3, so the hash takes the components one by one and
  // not the struct's raw bytes.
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
  // Inactive objects are hashed too, and the order of the scene's list counts: the same objects
  // listed differently give another digest.
  for (const auto& object : sim.session().scene().objects()) {
    d.Add(object->activeInHierarchy());
    d.Add(object->transform.position());
    d.Add(object->transform.rotation());
  }
  // The longest line needs 20 + 11 + 10 + 16 characters, three spaces and the terminator, 61 bytes
  // in all.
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
    // A null point rules this kind out. Otherwise the match is an exact position comparison, with
    // inactive tiles passed over.
    GameObject* point = platform->Find(kind == std::string("LeftTile") ? "Tile/LeftAttachPoint" : "Tile/TopAttachPoint");
    for (const auto& object : scene.objects())
      if (object->name == kind && object->activeInHierarchy() && point &&
          object->transform.position() == point->transform.position())
        return kind;
  }
  return "none";
}

}  // namespace

PlayedTrace PlayTrace(const TraceCase& c, const std::filesystem::path& dataDir) {
  std::vector<std::string> args = c.args;
  args.insert(args.end(), {"--data-dir", dataDir.string()});
  SimParse parsed = ParseSimOptions(args);
  PlayedTrace played;
  // On a parse error lines and firstTile stay empty, so callers check error first.
  if (!parsed.options) {
    played.error = parsed.error;
    return played;
  }
  Simulator sim(*parsed.options);
  // Declared after sim, so it is released before the simulator is destroyed.
  auto reading = sim.session().Enter();  // the frame lines read the simulator's game
  while (!sim.Finished()) {
    sim.Step();
    if (sim.frame() == 1) played.firstTile = FirstTile(sim.session().scene());
    played.lines.push_back(FrameLine(sim));
  }
  return played;
}

std::vector<TraceCase> TraceCases(const std::filesystem::path& traceDir) {
  const std::vector<std::string> plain = {"--clock", "2024-03-09T10:11:12"};
  auto args = [&](std::vector<std::string> more) {
    std::vector<std::string> all = plain;
    all.insert(all.end(), more.begin(), more.end());
    return all;
  };
  // Each firstTile depends on its seed, so change the two together and record the trace again. In
  // PowerUps, 5000 frames of 0.0333 s cover about 166 s, each just under the 1/30 s cap on frame
  // times.
  return {
      TraceCase{"PathStartsLeft", "LeftTile", args({"--seed", "3", "--autoplay", "--frames", "1500"})},
      TraceCase{"PathStartsForward", "TopTile", args({"--seed", "11", "--autoplay", "--frames", "1500"})},
      TraceCase{"PowerUps", "LeftTile", args({"--seed", "7", "--autoplay", "--dt", "0.0333", "--frames", "5000"})},
      TraceCase{"RetriesAfterMisses", "LeftTile",
                args({"--seed", "4", "--bot", "human", "--bot-seed", "2", "--retry", "--frames", "6000"})},
      TraceCase{"UnevenFrameTimes", "TopTile",
                args({"--seed", "21", "--autoplay", "--dt-file", (traceDir / "uneven_frames.txt").string(), "--frames", "1200"})},
  };
}

}  // namespace sb::test
