#pragma once
// Timed routines: coroutines that read like the steps they implement,
//   co_await Wait(0.4f); body->isKinematic = false; co_await Wait(2.0f); ...
// A routine belongs to a component; the scene's RoutineScheduler resumes it.
#include <cstddef>
#include <exception>

#include "engine/coro.h"

namespace sb {

enum class WaitKind { None, Seconds, EndOfFrame };

class Routine {
 public:
  struct promise_type {
    WaitKind waitKind = WaitKind::None;
    float waitSeconds = 0;

    Routine get_return_object() { return Routine{coro::handle<promise_type>::from_promise(*this)}; }
    coro::suspend_always initial_suspend() noexcept { return {}; }
    coro::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { std::terminate(); }

    // Routine frames come from a free list, so starting a routine mid-run allocates nothing.
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size);
  };
  using Handle = coro::handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& o) noexcept : handle_(o.handle_) { o.handle_ = nullptr; }
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      Reset();
      handle_ = o.handle_;
      o.handle_ = nullptr;
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  ~Routine() { Reset(); }

  // The scheduler takes the handle over.
  Handle Release() {
    Handle h = handle_;
    handle_ = nullptr;
    return h;
  }

 private:
  void Reset() {
    if (handle_) handle_.destroy();
    handle_ = nullptr;
  }
  Handle handle_;
};

// co_await Wait(seconds): resumes on the first frame at least that much game time later.
struct Wait {
  // Spelled out: clang (the web build) has no aggregate initialisation from parentheses.
  constexpr explicit Wait(float s) noexcept : seconds(s) {}
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept {
    h.promise().waitKind = WaitKind::Seconds;
    h.promise().waitSeconds = seconds;
  }
  void await_resume() const noexcept {}
};

// co_await WaitForEndOfFrame(): resumes after the frame has been drawn.
struct WaitForEndOfFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept { h.promise().waitKind = WaitKind::EndOfFrame; }
  void await_resume() const noexcept {}
};

}  // namespace sb
