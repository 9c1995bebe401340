#include "engine/routine_scheduler.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

#include "engine/world.h"

namespace sb {

namespace {

constexpr float kNoTimedWait = std::numeric_limits<float>::infinity();

// Size-classed free lists for routine frames (64-byte steps up to 1 KiB).
constexpr std::size_t kStep = 64;
constexpr std::size_t kClasses = 16;
constexpr std::size_t kSlabBlocks = 64;

struct FreeBlock {
  FreeBlock* next;
};

// One game's frames; its slabs go with its World, after the scene (and every routine) is gone.
struct FramePool {
  std::array<FreeBlock*, kClasses> lists{};
  std::vector<void*> slabs;
  FramePool() = default;
  FramePool(const FramePool&) = delete;
  ~FramePool() {
    for (void* slab : slabs) ::operator delete(slab);
  }
};

// Each frame starts with the pool it came from, so it goes back there whichever World is
// current when it ends; big frames (no pool) come from the heap.
struct alignas(__STDCPP_DEFAULT_NEW_ALIGNMENT__) FrameHeader {
  FramePool* pool;
};
constexpr std::size_t kHeader = sizeof(FrameHeader);

FramePool& CurrentPool() {
  static WorldLocal<FramePool> pool;
  return *pool;
}

std::size_t ClassOf(std::size_t size) { return (size + kStep - 1) / kStep - 1; }

FreeBlock* TakeBlock(FramePool& pool, std::size_t c) {
  FreeBlock*& head = pool.lists[c];
  if (!head) {
    // A slab at a time: a run's peak of routines alive at once then costs one allocation, not
    // one for every new peak.
    const std::size_t block = (c + 1) * kStep;
    auto* slab = static_cast<char*>(::operator new(block * kSlabBlocks));
    pool.slabs.push_back(slab);
    for (std::size_t i = kSlabBlocks; i-- > 0;) {
      auto* b = reinterpret_cast<FreeBlock*>(slab + i * block);
      b->next = head;
      head = b;
    }
  }
  FreeBlock* b = head;
  head = b->next;
  return b;
}

}  // namespace

void* Routine::promise_type::operator new(std::size_t size) {
  std::size_t c = ClassOf(size + kHeader);
  FrameHeader* header = nullptr;
  if (c >= kClasses) {
    header = static_cast<FrameHeader*>(::operator new(size + kHeader));
    header->pool = nullptr;
  } else {
    FramePool& pool = CurrentPool();
    header = reinterpret_cast<FrameHeader*>(TakeBlock(pool, c));
    header->pool = &pool;
  }
  return reinterpret_cast<char*>(header) + kHeader;
}

void Routine::promise_type::operator delete(void* p, std::size_t size) {
  auto* header = reinterpret_cast<FrameHeader*>(static_cast<char*>(p) - kHeader);
  FramePool* pool = header->pool;
  if (!pool) {
    ::operator delete(header);
    return;
  }
  auto* b = reinterpret_cast<FreeBlock*>(header);
  std::size_t c = ClassOf(size + kHeader);
  b->next = pool->lists[c];
  pool->lists[c] = b;
}

RoutineScheduler::~RoutineScheduler() { Clear(); }

void RoutineScheduler::Start(Component* owner, Routine routine, float now) {
  Routine::Handle h = routine.Release();
  if (!h) return;
  entries_.push_back(Entry{owner, h, kNoTimedWait, false});
  ++resuming_;
  bool alive = Step(entries_.size() - 1, now);
  --resuming_;
  if (!alive) dirty_ = true;
  if (resuming_ == 0 && dirty_) Compact();
}

bool RoutineScheduler::Step(size_t index, float now) {
  Routine::Handle h = entries_[index].handle;
  h.promise().waitKind = entries_[index].waitKind = WaitKind::None;
  running_.push_back(h);
  h.resume();
  running_.pop_back();
  // Resuming may have started routines (entries_ may have moved) or stopped this one; a routine
  // stopped while it ran (its object switched off from inside it) is destroyed only now.
  Entry& e = entries_[index];
  e.resumeAt = kNoTimedWait;
  if (h.done() || e.stopRequested) {
    h.destroy();
    e.handle = nullptr;
    return false;
  }
  e.waitKind = h.promise().waitKind;
  if (e.waitKind == WaitKind::Seconds) {
    e.resumeAt = now + h.promise().waitSeconds;
    NoteTimedWait(e.resumeAt);
  } else if (e.waitKind == WaitKind::EndOfFrame) {
    endOfFrameWaits_ = true;
  }
  return true;
}

void RoutineScheduler::NoteTimedWait(float resumeAt) {
  if (std::isnan(earliestTimed_)) return;
  if (!(resumeAt >= earliestTimed_)) earliestTimed_ = resumeAt;
}

template <WaitKind kind>
void RoutineScheduler::ResumeWhere(float now) {
  // The outermost pass finds again what waits, from the routines it passes over and those it
  // resumes or starts; a nested one only adds to it.
  if (resuming_ == 0) {
    if (kind == WaitKind::Seconds)
      earliestTimed_ = std::numeric_limits<float>::infinity();
    else
      endOfFrameWaits_ = false;
  }
  ++resuming_;
  // Routines started during this pass wait for the next one.
  size_t end = entries_.size();
  for (size_t i = 0; i < end; ++i) {
    Entry& e = entries_[i];
    if (kind == WaitKind::Seconds && now < e.resumeAt) {
      // Not due, so not NaN: the earlier of two clocks, as NoteTimedWait keeps it.
      if (e.resumeAt < earliestTimed_) earliestTimed_ = e.resumeAt;
      continue;
    }
    if (!e.handle || e.stopRequested || e.waitKind != kind) continue;
    if (!Step(i, now)) dirty_ = true;
  }
  --resuming_;
  if (resuming_ == 0 && dirty_) Compact();
}

template void RoutineScheduler::ResumeWhere<WaitKind::Seconds>(float now);
template void RoutineScheduler::ResumeWhere<WaitKind::EndOfFrame>(float now);

void RoutineScheduler::StopAll(const Component* owner) {
  for (Entry& e : entries_) {
    if (e.owner != owner || !e.handle) continue;
    e.resumeAt = kNoTimedWait;
    if (IsRunning(e.handle)) {
      e.stopRequested = true;
      continue;
    }
    e.handle.destroy();
    e.handle = nullptr;
    dirty_ = true;
  }
  if (resuming_ == 0 && dirty_) Compact();
}

bool RoutineScheduler::IsRunning(Routine::Handle h) const {
  return std::find(running_.begin(), running_.end(), h) != running_.end();
}

void RoutineScheduler::Compact() {
  entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.handle; }),
                 entries_.end());
  dirty_ = false;
}

void RoutineScheduler::Clear() {
  for (Entry& e : entries_)
    if (e.handle) e.handle.destroy();
  entries_.clear();
  dirty_ = false;
}

size_t RoutineScheduler::Count() const {
  return std::count_if(entries_.begin(), entries_.end(),
                       [](const Entry& e) { return e.handle && !e.stopRequested; });
}

}  // namespace sb
