#pragma once
// The thread an advert SDK raises its notifications on. Run hands one job to it and waits until
// it has run, so the notification's hand-over to the main loop lands in the same frame every time.
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace sb {

class CallbackThread {
 public:
  CallbackThread();
  ~CallbackThread();
  CallbackThread(const CallbackThread&) = delete;
  CallbackThread& operator=(const CallbackThread&) = delete;

  void Run(std::function<void()> job);
  std::thread::id id() const { return worker_.get_id(); }

 private:
  void Loop();

  std::mutex mutex_;
  std::condition_variable wake_, finished_;
  std::function<void()> job_;
  bool busy_ = false, stop_ = false;
  std::thread worker_;
};

}  // namespace sb
