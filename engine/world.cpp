#include "engine/world.h"

#include <cstdio>
#include <cstdlib>

namespace sb {

constinit thread_local World* World::current_ = nullptr;

World::World() = default;

World::~World() {
  // Current while its state goes, so whatever a slot's destructor reaches is this game's.
  World* previous = current_;
  current_ = this;
  // Later slots may refer to earlier ones (an Instance cache to its scene's events), so they go
  // first, as statics would in reverse order of construction.
  // A slot may still be read while it goes; once gone, a read of it stops the program.
  tornDown_ = true;
  while (!owned_.empty()) {
    std::unique_ptr<SlotBase> last = std::move(owned_.back());
    owned_.pop_back();
    slots_[last->id] = nullptr;
    last.reset();
  }
  current_ = previous == this ? nullptr : previous;
}

void World::NoCurrentWorld() {
  std::fputs("switchback: game state used on a thread with no current World\n", stderr);
  std::abort();
}

void World::ReadAfterTeardown() {
  std::fputs("switchback: game state read after its World was torn down\n", stderr);
  std::abort();
}

std::size_t NextWorldSlotId() {
  static std::atomic<std::size_t> next{0};
  return next++;
}

}  // namespace sb
