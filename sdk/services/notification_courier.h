#pragma once
// Carries notifications to a desktop notifier on a worker thread, so a slow or stuck session bus
// never holds up a frame. A notification the desktop does not take goes to the log, on the main
// loop (through the hand-over queue); those still waiting when the courier ends go there too.
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "sdk/services/desktop_notifier.h"

namespace sb {

class NotificationCourier final : public DesktopNotifier {
 public:
  explicit NotificationCourier(std::unique_ptr<DesktopNotifier> desktop);
  ~NotificationCourier() override;
  NotificationCourier(const NotificationCourier&) = delete;

  // Queues the notification and answers at once: true, as it is shown or logged in any case.
  bool Show(const std::string& title, const std::string& body, const std::string& icon) override;

 private:
  struct Letter {
    std::string title, body, icon;
  };
  static std::string LogLine(const Letter& letter);
  void Run();
  std::unique_ptr<DesktopNotifier> desktop_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Letter> queue_;
  bool stopping_ = false;
  std::thread worker_;
};

}  // namespace sb
