#pragma once
// Worker threads that verify what the store holds. Each takes one piece of work at a time from
// the store (a lease); with nothing to take it waits until woken by a new submission here, or a
// poll interval passes (another server may have queued work, or a lease may have run out).
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace sb::server {

class VerifyPool {
 public:
  // Does one piece of work; false when there was none.
  using Step = std::function<bool()>;
  VerifyPool(size_t workers, double pollSeconds, Step step);
  ~VerifyPool();
  VerifyPool(const VerifyPool&) = delete;

  void Wake();
  // Blocks until every worker has looked and found nothing since the last Wake (tests, shutdown).
  void WaitIdle();
  // Stops taking work and joins the workers; work in hand is finished first.
  void Stop();

 private:
  void Loop();

  Step step_;
  double pollSeconds_;
  std::mutex mutex_;
  std::condition_variable ready_, idle_;
  size_t workers_ = 0, idle_count_ = 0;
  bool kicked_ = false, stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace sb::server
