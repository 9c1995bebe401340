// The browser's callback "thread": a page without threads runs each job at once, on the main loop.
// Run's promise holds the same: when it returns the job has run, its hand-over queued for this frame.
#include "sdk/ads/callback_thread.h"

namespace sb {

CallbackThread::CallbackThread() = default;

CallbackThread::~CallbackThread() = default;

void CallbackThread::Run(std::function<void()> job) {
  if (job) job();
}

void CallbackThread::Loop() {}

}  // namespace sb
