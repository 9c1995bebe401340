#include "engine/main_thread_queue.h"

namespace sb {

std::mutex& MainThreadQueue::mutex() {
  static std::mutex m;
  return m;
}

std::vector<std::function<void()>>& MainThreadQueue::pending() {
  static std::vector<std::function<void()>> p;
  return p;
}

void MainThreadQueue::Post(std::function<void()> work) {
  std::lock_guard lock(mutex());
  pending().push_back(std::move(work));
}

void MainThreadQueue::Drain() {
  std::vector<std::function<void()>> batch;
  {
    std::lock_guard lock(mutex());
    if (pending().empty()) return;
    batch.swap(pending());
  }
  for (auto& work : batch) work();
}

}  // namespace sb
