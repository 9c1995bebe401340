#pragma once
// One handler of an advert notification that may be raised on the network's own thread. The raise
// is handed over to the main loop, and the handler runs there only if it is still subscribed by
// then, so unsubscribing on the main loop also drops a notification already on its way.
#include <atomic>
#include <functional>
#include <memory>
#include <tuple>
#include <type_traits>

#include "engine/event.h"
#include "engine/main_thread_queue.h"

namespace sb {

template <class... Args>
class MainLoopHandler {
 public:
  using Handler = std::function<void(Args...)>;

  MainLoopHandler() = default;
  MainLoopHandler(const MainLoopHandler&) = delete;
  MainLoopHandler& operator=(const MainLoopHandler&) = delete;
  ~MainLoopHandler() { Unsubscribe(); }

  // The event must outlive the subscription (or be unsubscribed from before it goes).
  void Subscribe(Event<Args...>& event, Handler handler) {
    Unsubscribe();
    auto live = std::make_shared<std::atomic<bool>>(true);
    auto shared = std::make_shared<Handler>(std::move(handler));
    live_ = live;
    event_ = &event;
    token_ = event.Subscribe([live, shared](Args... args) {
      MainThreadQueue::Post([live, shared, copied = std::make_tuple(std::decay_t<Args>(args)...)] {
        if (live->load()) std::apply(*shared, copied);
      });
    });
  }

  void Unsubscribe() {
    if (live_) live_->store(false);
    if (event_) event_->Unsubscribe(token_);
    live_.reset();
    event_ = nullptr;
  }

  bool subscribed() const { return event_ != nullptr; }

 private:
  std::shared_ptr<std::atomic<bool>> live_;
  Event<Args...>* event_ = nullptr;
  EventToken token_;
};

}  // namespace sb
