#pragma once
// Plays submitted replays again in replayer processes (switchback-replayer), kept running between
// runs so a verification costs little more than the re-play itself. A process that crashes, passes
// its time limit or has played its share of runs is killed with its process group and replaced by
// the next verification. The processes keep a hostile file's crash, loop or hunger out of the server.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "server/verifier_process.h"

namespace sb::server {

struct Verdict {
  bool played = false;
  // Nothing is known of the run: no replayer could be started, or it died, passed its time or
  // answered nonsense. The server's trouble, not the run's (reason says what happened).
  bool failed = false;
  int32_t score = 0;
  uint32_t diamonds = 0;
  uint32_t frames = 0;
  bool matchesRecording = false;
  bool ended = false;  // the ball fell: the run is whole
  // Frames the replay plays on after the ball fell: a recording ends on that frame, so any is a
  // file the game did not make (another key's re-play of a copied run falls early, for one).
  uint32_t framesAfterFall = 0;
  std::string reason;  // why it was not played
  std::string taps;    // how the turns fell against their corners (JSON), as the re-play measured
};

struct VerifierOptions {
  double timeLimitSeconds = 10;  // for one run
  size_t runsPerProcess = 1000;  // then a fresh process: whatever one run left behind goes with it
  size_t addressSpaceBytes = size_t{2} << 30;
};

class ReplayVerifier {
 public:
  ReplayVerifier(std::filesystem::path replayer, VerifierOptions options);
  ~ReplayVerifier();
  // Thread-safe: each caller gets a process of its own. An idle process that has died since its
  // last run is replaced before it is given this one, and one that fails on it is tried once more
  // with a fresh process, so `failed` means a fresh replayer failed.
  Verdict Verify(std::string_view replay);
  const std::filesystem::path& replayer() const { return replayer_; }
  // Told why each process is let go (retired, died, timed_out, answered_nonsense, found_dead):
  // each is replaced by a fresh one when next needed. Set before the first Verify.
  void SetRetiredCounter(std::function<void(const char* why)> counter) { retired_ = std::move(counter); }

 private:
  // An idle process that is still alive, else a fresh one (fresh says which); null when none starts.
  std::unique_ptr<VerifierProcess> Take(std::string& why, bool& fresh);
  std::unique_ptr<VerifierProcess> StartFresh(std::string& why);
  Verdict Ask(std::unique_ptr<VerifierProcess> process, std::string_view replay);
  void Give(std::unique_ptr<VerifierProcess> process);
  void Retired(const char* why) {
    if (retired_) retired_(why);
  }

  std::filesystem::path replayer_;
  VerifierOptions options_;
  std::mutex mutex_;
  std::vector<std::unique_ptr<VerifierProcess>> idle_;
  std::function<void(const char*)> retired_;
};

}  // namespace sb::server
