#pragma once
// One game's state. Everything a game holds between frames (clock, input, generator, screen,
// preferences, settings, folders, the current scene, the hand-over queue, service slots, events,
// Instance caches, routine pools) lives in the World current on the calling thread, so several
// games can run side by side in one process, each on its own thread or taking turns on one.
//
// The engine's static names (Time, Input, PlayerPrefs, PlayerScript::Instance, PauseGame ...)
// stay static; each reaches its state through a WorldLocal, which finds it in the current World.
// A WorldScope makes a World current for a frame, a test or a re-play.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "engine/file_system.h"
#include "engine/input_frame.h"
#include "engine/main_thread_queue.h"
#include "engine/random.h"
#include "engine/time.h"

namespace sb {

class World {
 public:
  World();
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // The World of the calling thread; a thread without one is a fault in the caller (it would
  // otherwise reach another game's state), so this stops the process with a message.
  static World& Current() {
    if (!current_) NoCurrentWorld();
    return *current_;
  }
  static World* CurrentOrNull() { return current_; }

  // The queue that threads of this game hand their work to; made with the World, so another
  // thread may reach it while the main thread is creating slots.
  MainThreadQueue& mainThreadQueue() { return queue_; }
  // Told of every file this game writes (the browser build syncs its storage); set at start,
  // before any thread of the game writes, and read from those threads.
  files::ChangeHook fileChangeHook;
  // What this game could not write yet; made with the World, as the game's threads write files too.
  files::UnwrittenFiles unwrittenFiles;
  // What every frame reads, as members rather than slots: a read is a load from the current World.
  Time::State time;
  InputFrame input;
  bool pressClaimed = false;  // this frame's press went to an interface button
  bool keyClaimed = false;    // ... and its tap key
  Random::State random = Random::Seeded(0);
  uint64_t randomSalt = 0;
  float screenWidth = 1080, screenHeight = 1920;
  float screenPixelRatio = 1;  // screen pixels per CSS pixel (the page's device pixel ratio)

  // Handlers subscribed to this game's events, for leak checks.
  std::atomic<int64_t>& liveEventHandlers() { return liveHandlers_; }

  template <class T, class Make>
  T& Slot(std::size_t id, const Make& make) {
    if (id < slots_.size() && slots_[id]) return static_cast<Holder<T>*>(slots_[id])->value;
    return Create<T>(id, make);
  }

 private:
  friend class WorldScope;
  struct SlotBase {
    virtual ~SlotBase() = default;
    std::size_t id = 0;
  };
  template <class T>
  struct Holder final : SlotBase {
    template <class Make>
    explicit Holder(const Make& make) : value(make()) {}
    T value;
  };

  // Once per slot and World: kept out of line, so that the lookup every read of a slot makes
  // stays a few instructions with nothing to save and restore.
  template <class T, class Make>
  [[gnu::noinline, gnu::cold]] T& Create(std::size_t id, const Make& make) {
    if (tornDown_) ReadAfterTeardown();
    auto holder = std::make_unique<Holder<T>>(make);
    T& value = holder->value;
    holder->id = id;
    if (slots_.size() <= id) slots_.resize(id + 1, nullptr);
    slots_[id] = holder.get();
    owned_.push_back(std::move(holder));
    return value;
  }

  [[noreturn]] static void NoCurrentWorld();
  // A slot read once the World's teardown has destroyed it (or before it was ever made): it would
  // otherwise be made again, empty, and outlive its World.
  [[noreturn]] static void ReadAfterTeardown();

  static constinit thread_local World* current_;
  MainThreadQueue queue_;
  std::atomic<int64_t> liveHandlers_{0};
  std::vector<SlotBase*> slots_;                  // by slot id, for the lookup
  std::vector<std::unique_ptr<SlotBase>> owned_;  // in creation order; destroyed in reverse
  bool tornDown_ = false;
};

inline Time::State& Time::state() { return World::Current().time; }

// Makes a World current on this thread for the scope's lifetime, and puts back the one before.
// Leave and Enter end it early and take it up again (an owner's constructor and destructor).
class WorldScope {
 public:
  explicit WorldScope(World& world) : world_(world) { Enter(); }
  ~WorldScope() { Leave(); }
  WorldScope(const WorldScope&) = delete;
  WorldScope& operator=(const WorldScope&) = delete;

  void Enter() {
    if (entered_) return;
    previous_ = World::current_;
    World::current_ = &world_;
    entered_ = true;
  }
  void Leave() {
    if (!entered_) return;
    World::current_ = previous_;
    entered_ = false;
  }

 private:
  World& world_;
  World* previous_ = nullptr;
  bool entered_ = false;
};

// Work for another thread, to run in the World current here: the threads a game starts (advert
// callbacks, workers) hand their results to this game's main loop and no other.
template <class Work>
auto InThisWorld(Work work) {
  return [world = &World::Current(), work = std::move(work)](auto&&... args) mutable {
    WorldScope scope(*world);
    return work(std::forward<decltype(args)>(args)...);
  };
}

std::size_t NextWorldSlotId();

// A per-game variable: declare it where a static would be (a function-local static or a static
// member) and read it with * or ->; each World has its own value, made on first use.
template <class T>
class WorldLocal {
 public:
  WorldLocal() : WorldLocal(&MakeDefault) {}
  explicit WorldLocal(T (*make)()) : id_(NextWorldSlotId()), make_(make) {}

  T& operator*() const { return World::Current().Slot<T>(id_, make_); }
  T* operator->() const { return &**this; }

 private:
  static T MakeDefault() { return T{}; }
  std::size_t id_;
  T (*make_)();
};

}  // namespace sb
