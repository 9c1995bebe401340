/*
 * Runs a fixed set of threads that call step_ until it finds no work, then sleep until a wake, a
 * stop or the poll interval. The mutex guards the flags and the idle count but is not held during
 * step_, so workers can work in parallel. Stop sets its flag before joining.
 */
#include "server/verify_pool.h"

#include <chrono>

namespace sb::server {

VerifyPool::VerifyPool(size_t workers, double pollSeconds, Step step)
    : step_(std::move(step)), pollSeconds_(pollSeconds), workers_(std::max<size_t>(workers, 1)) {
  for (size_t i = 0; i < workers_; ++i) threads_.emplace_back([this] { Loop(); });
}

VerifyPool::~VerifyPool() { Stop(); }

void VerifyPool::Stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  ready_.notify_all();
  for (std::thread& t : threads_)
    if (t.joinable()) t.join();
  idle_.notify_all();
}

void VerifyPool::Wake() {
  {
    std::lock_guard lock(mutex_);
    kicked_ = true;
  }
  ready_.notify_all();
}

void VerifyPool::WaitIdle() {
  std::unique_lock lock(mutex_);
  // Sleeping workers still count as idle just after a Wake, so kicked_ must be clear as well.
  idle_.wait(lock, [this] { return stopping_ || (idle_count_ == workers_ && !kicked_); });
}

void VerifyPool::Loop() {
  auto poll = std::chrono::duration<double>(pollSeconds_);
  for (;;) {
    bool worked = step_();
    std::unique_lock lock(mutex_);
    if (stopping_) return;
    if (worked) continue;
    if (kicked_) {
      kicked_ = false;  // woken while looking: look again before sleeping
      continue;
    }
    ++idle_count_;
    idle_.notify_all();
    ready_.wait_for(lock, poll, [this] { return stopping_ || kicked_; });
    --idle_count_;
    if (stopping_) return;
    kicked_ = false;
  }
}

}  // namespace sb::server
