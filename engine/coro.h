#pragma once
// One place that picks the coroutine header: <coroutine> where the standard library has it,
// <experimental/coroutine> on toolchains (as the web build's libc++) that only have that.
#if __has_include(<coroutine>) && !defined(SWITCHBACK_EXPERIMENTAL_COROUTINES)
#include <coroutine>
namespace sb::coro {
template <class P = void>
using handle = std::coroutine_handle<P>;
using suspend_always = std::suspend_always;
using suspend_never = std::suspend_never;
}  // namespace sb::coro
#else
#include <experimental/coroutine>
namespace sb::coro {
template <class P = void>
using handle = std::experimental::coroutine_handle<P>;
using suspend_always = std::experimental::suspend_always;
using suspend_never = std::experimental::suspend_never;
}  // namespace sb::coro
#endif
