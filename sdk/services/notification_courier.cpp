/*
 * Passes notifications to the desktop on a worker thread, so the caller does not wait for the
 * desktop. Show queues a letter and wakes the worker, which takes letters in order; the mutex
 * guards the queue and the stop flag.
 */
#include "sdk/services/notification_courier.h"

#include "engine/log.h"
#include "engine/main_thread_queue.h"
#include "engine/world.h"

namespace sb {

NotificationCourier::NotificationCourier(std::unique_ptr<DesktopNotifier> desktop) : desktop_(std::move(desktop)) {
  worker_ = std::thread(InThisWorld([this] { Run(); }));  // what it logs goes to this game's frame
}

NotificationCourier::~NotificationCourier() {
  std::deque<Letter> left;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    // Letters not yet started are taken from the worker and logged below instead of shown.
    left.swap(queue_);
  }
  wake_.notify_one();
  // Every step the desktop notifier takes has a short limit, so this wait is short too.
  worker_.join();
  for (const Letter& letter : left) Log::Info(LogLine(letter));
}

bool NotificationCourier::Show(const std::string& title, const std::string& body, const std::string& icon) {
  {
    std::lock_guard lock(mutex_);
    queue_.push_back({title, body, icon});
  }
  wake_.notify_one();
  // True means queued, not shown; a later failure surfaces only as a log line from Run.
  return true;
}

std::string NotificationCourier::LogLine(const Letter& letter) { return "Notification: " + letter.title + " " + letter.body; }

void NotificationCourier::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    if (stopping_) return;
    Letter letter = std::move(queue_.front());
    queue_.pop_front();
    // Unlocked during delivery, or a slow desktop would block Show and the destructor at the
    // mutex.
    lock.unlock();
    bool shown = desktop_ && desktop_->Show(letter.title, letter.body, letter.icon);
    if (!shown) MainThreadQueue::Post([line = LogLine(letter)] { Log::Info(line); });
    lock.lock();
  }
}

}  // namespace sb
