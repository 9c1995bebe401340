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

Verdict Failed(std::string why) {
  Verdict v = Refused(std::move(why));
  v.failed = true;
  return v;
}

Verdict FromAnswer(const std::string& line) {
  nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
  if (j.is_object() && j["refused"].is_string()) return Refused(j["refused"].get<std::string>());
  if (j.is_discarded() || !j.is_object() || !j["score"].is_number_integer() || !j["diamonds"].is_number_integer() ||
      !j["frames"].is_number_integer())
    return Failed("the re-play gave no summary");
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

std::unique_ptr<VerifierProcess> ReplayVerifier::Take(std::string& why, bool& fresh) {
  for (;;) {
    std::unique_ptr<VerifierProcess> p;
    {
      std::lock_guard lock(mutex_);
      if (idle_.empty()) break;
      p = std::move(idle_.back());
      idle_.pop_back();
    }
    fresh = false;
    if (p->Alive()) return p;
    Retired("found_dead");
    // Killed or crashed while it waited: no run's doing. The destructor has nothing left to end.
  }
  fresh = true;
  return StartFresh(why);
}

std::unique_ptr<VerifierProcess> ReplayVerifier::StartFresh(std::string& why) {
  VerifierLimits limits;
  // Its CPU over all its runs, as a backstop to each run's wall-clock limit.
  limits.cpuSeconds = options_.timeLimitSeconds * static_cast<double>(options_.runsPerProcess) + 1;
  if (kLimitAddressSpace) limits.addressSpaceBytes = options_.addressSpaceBytes;
  return VerifierProcess::Start(replayer_, limits, why);
}

void ReplayVerifier::Give(std::unique_ptr<VerifierProcess> process) {
  if (process->runs() >= options_.runsPerProcess) return Retired("retired");  // its destructor ends it
  std::lock_guard lock(mutex_);
  idle_.push_back(std::move(process));
}

Verdict ReplayVerifier::Ask(std::unique_ptr<VerifierProcess> process, std::string_view replay) {
  auto deadline = std::chrono::steady_clock::now() +
                  std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(options_.timeLimitSeconds));
  VerifierProcess::Exchange e = process->Ask(replay, deadline);
  switch (e.outcome) {
    case VerifierProcess::Outcome::Answered: {
      Verdict v = FromAnswer(e.answer);
      // One that answered nonsense is of no further use.
      if (v.failed)
        Retired("answered_nonsense");
      else
        Give(std::move(process));
      return v;
    }
    case VerifierProcess::Outcome::TimedOut:
      Retired("timed_out");
      return Failed("the re-play took longer than " + Seconds(options_.timeLimitSeconds) + " s");
    case VerifierProcess::Outcome::Died:
      break;
  }
  Retired("died");
  return Failed(e.death);
}

Verdict ReplayVerifier::Verify(std::string_view replay) {
  std::string why;
  bool fresh = true;
  std::unique_ptr<VerifierProcess> process = Take(why, fresh);
  if (!process) return Failed("no replayer could be started: " + why);
  Verdict v = Ask(std::move(process), replay);
  if (!v.failed || fresh) return v;
  // A process that had served other runs failed on this one: whatever they left behind may be
  // the cause, so a fresh one plays it before the failure counts against anyone.
  process = StartFresh(why);
  if (!process) return Failed("no replayer could be started: " + why);
  return Ask(std::move(process), replay);
}

}  // namespace sb::server
