/*
 * The static calls find the current World's queue; the instance calls guard its list with the
 * mutex.
 */
#include "engine/main_thread_queue.h"
#include "engine/world.h"

namespace sb {

void MainThreadQueue::Post(std::function<void()> work) { World::Current().mainThreadQueue().Add(std::move(work)); }

void MainThreadQueue::Drain() { World::Current().mainThreadQueue().RunAll(); }

void MainThreadQueue::Add(std::function<void()> work) {
  std::lock_guard lock(mutex_);
  pending_.push_back(std::move(work));
}

void MainThreadQueue::RunAll() {
  std::vector<std::function<void()>> batch;
  {
    std::lock_guard lock(mutex_);
    if (pending_.empty()) return;
    batch.swap(pending_);
  }
  // Runs with the lock released, so work may itself call Post without deadlocking.
  for (auto& work : batch) work();
}

}  // namespace sb
