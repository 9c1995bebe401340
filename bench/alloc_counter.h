#pragma once
// Counts heap allocations by replacing the global allocator; include in one benchmark file each.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace bench {
inline std::atomic<long> allocations{0};

// Runs one frame per iteration and reports heap allocations per frame ("allocs/frame") and the
// share of frames that allocated at all ("allocating%").
template <class Frame>
void CountFrameAllocations(benchmark::State& state, Frame frame) {
  long before = allocations.load();
  long frames = 0, allocatingFrames = 0;
  for (auto _ : state) {
    long at = allocations.load(std::memory_order_relaxed);
    frame();
    allocatingFrames += allocations.load(std::memory_order_relaxed) != at;
    ++frames;
  }
  state.counters["allocs/frame"] = double(allocations.load() - before) / double(frames);
  state.counters["allocating%"] = 100.0 * double(allocatingFrames) / double(frames);
}
}  // namespace bench

void* operator new(std::size_t n) {
  bench::allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
// The compiler sees a delete inlined into code that called new and warns of a mismatch it cannot
// see is none: our new takes its memory from malloc.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop
