#pragma once
// Worker threads that re-play submissions, fed from a bounded queue: a full queue refuses new work
// at once (the client hears 503) instead of letting memory grow.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace sb::server {

struct VerifyJob {
  std::string id;
  std::string player;
  std::string version;
  std::string replay;
};

class VerifyPool {
 public:
  using Work = std::function<void(VerifyJob&)>;
  VerifyPool(size_t workers, size_t capacity, Work work);
  ~VerifyPool();
  VerifyPool(const VerifyPool&) = delete;

  bool TryPush(VerifyJob job);
  size_t queued() const;
  // Blocks until no job is waiting or running (tests and shutdown use it).
  void WaitIdle();

 private:
  void Loop();

  size_t capacity_;
  Work work_;
  mutable std::mutex mutex_;
  std::condition_variable ready_, idle_;
  size_t running_ = 0;
  std::deque<VerifyJob> jobs_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace sb::server
