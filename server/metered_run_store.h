/*
 * Stands in for a RunStore wherever one is expected, since it has the same interface and keeps no
 * store data of its own. An overridden operation goes through Timed, where a local guard notes the
 * start, the inner store does the work, and the guard's destructor reports the elapsed seconds to
 * Metrics. Only error() skips the timing.
 */
#pragma once
// A store that times every call it passes on, for the operator's store latency histogram
// (switchback_store_seconds, by operation): the same figure whichever backend is under it.
#include <chrono>
#include <string>

#include "server/metrics.h"
#include "server/run_store.h"

namespace sb::server {

class MeteredRunStore : public RunStore {
 public:
  // Shared by the declaration and by Timed, so that the two cannot name different histograms.
  static constexpr const char* kHistogram = "switchback_store_seconds";
  // Declares the histogram in metrics; both must outlive this.
  MeteredRunStore(RunStore& inner, Metrics& metrics);

  // Reads the inner store's text directly, as no copy of it is kept here.
  std::string error() const override { return inner_.error(); }
  bool Migrate() override;
  int SchemaVersion() override;
  Admitted Admit(const NewSubmission& s) override;
  std::optional<Submission> Find(const std::string& id) override;
  Claimed Claim(const std::string& owner, int64_t now, int64_t leaseSeconds) override;
  FinishResult Finish(const std::string& owner, const Submission& verdict, const std::string& version) override;
  FinishResult GiveBack(const std::string& owner, const std::string& id) override;
  void Release(const std::string& owner) override;
  std::optional<int64_t> Waiting() override;
  bool CanWrite() override;
  InsertResult Insert(const VerifiedRun& run) override;
  std::optional<std::vector<BoardEntry>> Top(int count) override;
  std::optional<BoardEntry> Rank(const std::string& player) override;
  std::optional<std::vector<BoardEntry>> ReviewTop(int count) override;
  std::optional<std::string> BoardOf(const std::string& id) override;
  std::optional<StoredReplay> ReplayOf(const std::string& id) override;
  std::optional<std::vector<ReviewedRun>> Reviewed(bool all) override;
  bool Decide(const std::string& id, const std::string& board, int64_t now) override;

 private:
  template <class Call>
  auto Timed(const char* operation, Call call) {
    auto start = std::chrono::steady_clock::now();
    struct Observe {
      Metrics& metrics;
      const char* operation;
      std::chrono::steady_clock::time_point start;
      // Runs as Timed is left, after the result has been made, and also if the call throws, so
      // such calls are counted too.
      ~Observe() {
        metrics.Observe(kHistogram, operation,
                        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
      }
    } observe{metrics_, operation, start};
    return call();
  }

  // Neither is owned.
  RunStore& inner_;
  Metrics& metrics_;
};

}  // namespace sb::server
