#pragma once
// Hands work from other threads (SDK callbacks) over to the main loop, which runs it at the
// routine step of the frame. The only lock the game takes is in here. Each World has its own
// queue; a thread that posts carries the World it works for (WorldScope), so its work is run by
// that game's frame and no other.
#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

namespace sb {

class MainThreadQueue {
 public:
  // Into the current World's queue.
  static void Post(std::function<void()> work);
  // Runs everything posted to the current World so far, in order; work posted while draining
  // runs next frame.
  static void Drain();

  void Add(std::function<void()> work);
  void RunAll();

 private:
  std::mutex mutex_;
  std::vector<std::function<void()>> pending_;
  // Set with the first work posted since the last drain: most frames find nothing, and need not
  // take the lock to see so.
  std::atomic<bool> hasPending_{false};
};

}  // namespace sb
