#pragma once
// Hands work from other threads (SDK callbacks) over to the main loop, which runs it at the
// routine step of the frame. The only lock the game takes is in here.
#include <functional>
#include <mutex>
#include <vector>

namespace sb {

class MainThreadQueue {
 public:
  static void Post(std::function<void()> work);
  // Runs everything posted so far, in order; work posted while draining runs next frame.
  static void Drain();

 private:
  static std::mutex& mutex();
  static std::vector<std::function<void()>>& pending();
};

}  // namespace sb
