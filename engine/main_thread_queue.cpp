/*
 * Posted work gathers in the current World's list under a mutex; draining swaps the list out and
 * runs it.
 */
#include "engine/main_thread_queue.h"
#include "engine/world.h"

namespace sb {

void MainThreadQueue::Post(std::function<void()> work) { World::Current().mainThreadQueue().Add(std::move(work)); }

void MainThreadQueue::Drain() { World::Current().mainThreadQueue().RunAll(); }

void MainThreadQueue::Add(std::function<void()> work) {
  std::lock_guard lock(mutex_);
  pending_.push_back(std::move(work));
  hasPending_.store(true, std::memory_order_release);
}

void MainThreadQueue::RunAll() {
  if (!hasPending_.load(std::memory_order_acquire)) return;
  std::vector<std::function<void()>> batch;
  {
    std::lock_guard lock(mutex_);
    // Cleared under the lock, so a racing Add either joins this batch or sets the flag again.
    hasPending_.store(false, std::memory_order_relaxed);
    if (pending_.empty()) return;
    batch.swap(pending_);
  }
  // The lock is released by now, so work may itself post without deadlocking.
  for (auto& work : batch) work();
}

}  // namespace sb
