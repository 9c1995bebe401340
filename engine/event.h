#pragma once
// Static multicast events. An event starts with one empty handler, so raising it never needs a
// subscriber check. Subscribe and unsubscribe are atomic (copy-on-write under a lock), and a
// handler removed while the event is being raised is not called afterwards in that raise.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/world.h"

namespace sb {

struct EventToken {
  uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
};

// Handlers subscribed to the current game's events, for leak checks: a scene reload must leave it
// as it was. Events used outside any game (a server's, a tool's) share one count.
inline std::atomic<int64_t>& LiveEventHandlers() {
  if (World* world = World::CurrentOrNull()) return world->liveEventHandlers();
  static std::atomic<int64_t> outsideAnyGame{0};
  return outsideAnyGame;
}

template <class... Args>
class Event {
 public:
  using Handler = std::function<void(Args...)>;

  Event() {
    auto initial = std::make_shared<Slots>();
    initial->push_back(Slot{0, std::make_shared<std::atomic<bool>>(true), [](Args...) {}});
    slots_ = std::move(initial);
  }

  EventToken Subscribe(Handler handler) {
    std::lock_guard lock(mutex_);
    auto next = std::make_shared<Slots>(*slots_);
    uint64_t id = ++lastId_;
    next->push_back(Slot{id, std::make_shared<std::atomic<bool>>(true), std::move(handler)});
    slots_ = std::move(next);
    LiveEventHandlers().fetch_add(1, std::memory_order_relaxed);
    return EventToken{id};
  }

  // Removes one handler; removing a token twice, or the empty token, does nothing.
  void Unsubscribe(EventToken& token) {
    if (!token) return;
    std::lock_guard lock(mutex_);
    auto next = std::make_shared<Slots>();
    next->reserve(slots_->size());
    for (const Slot& s : *slots_) {
      if (s.id == token.id) {
        s.live->store(false);
        LiveEventHandlers().fetch_sub(1, std::memory_order_relaxed);
      } else {
        next->push_back(s);
      }
    }
    slots_ = std::move(next);
    token = {};
  }

  void Raise(Args... args) const {
    std::shared_ptr<const Slots> snapshot;
    {
      std::lock_guard lock(mutex_);
      snapshot = slots_;
    }
    for (const Slot& s : *snapshot)
      if (s.live->load()) s.handler(args...);
  }

  // Handlers besides the built-in empty one.
  size_t SubscriberCount() const {
    std::lock_guard lock(mutex_);
    return slots_->size() - 1;
  }

 private:
  struct Slot {
    uint64_t id;
    std::shared_ptr<std::atomic<bool>> live;
    Handler handler;
  };
  using Slots = std::vector<Slot>;

  mutable std::mutex mutex_;
  std::shared_ptr<const Slots> slots_;
  uint64_t lastId_ = 0;
};

}  // namespace sb
