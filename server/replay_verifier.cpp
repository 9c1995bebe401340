#include "server/replay_verifier.h"

#include <signal.h>

#include <cstdio>

#include <nlohmann/json.hpp>

namespace sb::server {

namespace {

Verdict Refused(std::string why) {
  Verdict v;
  v.reason = std::move(why);
  return v;
}

Verdict FromAnswer(const std::string& line) {
  nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
  if (j.is_object() && j["refused"].is_string()) return Refused(j["refused"].get<std::string>());
  if (j.is_discarded() || !j.is_object() || !j["score"].is_number_integer() || !j["diamonds"].is_number_integer() ||
      !j["frames"].is_number_integer())
    return Refused("the re-play gave no summary");
  Verdict v;
  v.played = true;
  v.score = j["score"].get<int32_t>();
  v.diamonds = j["diamonds"].get<uint32_t>();
  v.frames = j["frames"].get<uint32_t>();
  v.matchesRecording = j.value("matchesRecording", false);
  // A ball that fell and was played on (Retry pressed by a tap key, say) ended its run all the same:
  // what follows is played after the fall.
  bool fell = j["fellAtFrame"].is_number_unsigned();
  v.ended = j.value("isDead", false) || fell;
  if (fell && j["fellAtFrame"].get<uint32_t>() < v.frames) v.framesAfterFall = v.frames - j["fellAtFrame"].get<uint32_t>();
  if (j["taps"].is_object()) v.taps = j["taps"].dump();
  return v;
}

std::string Seconds(double s) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", s);
  return text;
}

// The sanitizers reserve terabytes of address space for their shadow memory.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kLimitAddressSpace = false;
#else
constexpr bool kLimitAddressSpace = true;
#endif

}  // namespace

ReplayVerifier::ReplayVerifier(std::filesystem::path replayer, VerifierOptions options)
    : replayer_(std::move(replayer)), options_(options) {
  // A replayer that dies before reading its whole replay must not take the server down with SIGPIPE.
  signal(SIGPIPE, SIG_IGN);
}

ReplayVerifier::~ReplayVerifier() = default;

std::unique_ptr<VerifierProcess> ReplayVerifier::Take(std::string& why) {
  {
    std::lock_guard lock(mutex_);
    if (!idle_.empty()) {
      std::unique_ptr<VerifierProcess> p = std::move(idle_.back());
      idle_.pop_back();
      return p;
    }
  }
  VerifierLimits limits;
  // Its CPU over all its runs, as a backstop to each run's wall-clock limit.
  limits.cpuSeconds = options_.timeLimitSeconds * static_cast<double>(options_.runsPerProcess) + 1;
  if (kLimitAddressSpace) limits.addressSpaceBytes = options_.addressSpaceBytes;
  return VerifierProcess::Start(replayer_, limits, why);
}

void ReplayVerifier::Give(std::unique_ptr<VerifierProcess> process) {
  if (process->runs() >= options_.runsPerProcess) return;  // retired: its destructor ends it
  std::lock_guard lock(mutex_);
  idle_.push_back(std::move(process));
}

Verdict ReplayVerifier::Verify(std::string_view replay) {
  std::string why;
  std::unique_ptr<VerifierProcess> process = Take(why);
  if (!process) return Refused("server busy: " + why);
  auto deadline = std::chrono::steady_clock::now() +
                  std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(options_.timeLimitSeconds));
  VerifierProcess::Exchange e = process->Ask(replay, deadline);
  switch (e.outcome) {
    case VerifierProcess::Outcome::Answered:
      Give(std::move(process));
      return FromAnswer(e.answer);
    case VerifierProcess::Outcome::TimedOut:
      return Refused("the re-play took longer than " + Seconds(options_.timeLimitSeconds) + " s");
    case VerifierProcess::Outcome::Died:
      break;
  }
  return Refused(e.death);
}

}  // namespace sb::server
