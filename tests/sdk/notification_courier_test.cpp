// The courier between the notification file and the desktop: the caller never waits for the
// desktop, and a notification the desktop does not take still reaches the log.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "engine/main_thread_queue.h"
#include "sdk/services/notification_courier.h"
#include "tests/engine/log_capture.h"
#include "engine/log.h"

namespace sb {
namespace {

// A desktop that holds every call until the test lets it go, then turns it down.
class HeldDesktop final : public DesktopNotifier {
 public:
  explicit HeldDesktop(HeldDesktop*& self) { self = this; }
  bool Show(const std::string& title, const std::string&, const std::string&) override {
    std::unique_lock lock(mutex_);
    reached_ = title;
    changed_.notify_all();
    changed_.wait(lock, [this] { return released_; });
    return false;
  }
  void WaitUntilReached(const std::string& title) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return reached_ == title; });
  }
  void Release() {
    std::lock_guard lock(mutex_);
    released_ = true;
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::string reached_;
  bool released_ = false;
};

// Drains the hand-over queue, as frames would, until the line arrives or a generous while has passed.
bool DrainUntilLogged(const test::LogCapture& log, const char* piece) {
  for (int frame = 0; frame < 3000 && !log.Has(LogLevel::Info, {piece}); ++frame) {
    MainThreadQueue::Drain();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return log.Has(LogLevel::Info, {piece});
}

TEST(NotificationCourierTest, AStuckDesktopHoldsOnlyTheWorkerAndWhatItTurnsDownIsLogged) {
  test::LogCapture log;
  HeldDesktop* desktop = nullptr;
  {
    NotificationCourier courier(std::make_unique<HeldDesktop>(desktop));
    EXPECT_TRUE(courier.Show("first", "body", "icon"));
    desktop->WaitUntilReached("first");
    EXPECT_TRUE(courier.Show("second", "waits behind the first", "icon")) << "answered while the desktop is stuck";
    EXPECT_TRUE(log.lines.empty());
    desktop->Release();
    EXPECT_TRUE(DrainUntilLogged(log, "Notification: first body"));
  }
  MainThreadQueue::Drain();
  EXPECT_TRUE(log.Has(LogLevel::Info, {"Notification: second waits behind the first"}))
      << "shown, or logged when the courier ends before the desktop took it";
}

}  // namespace
}  // namespace sb
