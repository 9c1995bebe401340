/*
 * Hands one job at a time to a single worker: Run sets busy_ and waits, and Loop clears it once
 * the job has returned.
 */
#include "sdk/ads/callback_thread.h"
#include "engine/world.h"

namespace sb {

CallbackThread::CallbackThread() : worker_(InThisWorld([this] { Loop(); })) {}

CallbackThread::~CallbackThread() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_one();
  worker_.join();
}

// Must not be called from inside a job, which would wait for itself.
void CallbackThread::Run(std::function<void()> job) {
  std::unique_lock lock(mutex_);
  job_ = std::move(job);
  busy_ = true;
  wake_.notify_one();
  finished_.wait(lock, [this] { return !busy_; });
}

void CallbackThread::Loop() {
  std::unique_lock lock(mutex_);
  while (true) {
    wake_.wait(lock, [this] { return busy_ || stop_; });
    // Looked at before stop_, so a job already handed over still runs.
    if (busy_) {
      std::function<void()> job = std::move(job_);
      lock.unlock();
      job();
      lock.lock();
      busy_ = false;
      finished_.notify_all();
    } else if (stop_) {
      return;
    }
  }
}

}  // namespace sb
