// Cost of one engine frame in a scene of a typical size, and the heap allocations it makes.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <new>
#include <string>

#include "bench/process_world.h"
#include "engine/collider.h"
#include "engine/game_loop.h"
#include "engine/game_object.h"
#include "engine/rigidbody.h"
#include "engine/time.h"

// Every allocation of the process goes through here, so a frame's share can be counted.
namespace {
size_t g_allocations = 0;
}

// Not inlined, so the compiler does not see malloc/free meet operator new/delete.
[[gnu::noinline]] void* operator new(std::size_t size) {
  ++g_allocations;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { operator delete(p); }
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }
void operator delete[](void* p, std::size_t) noexcept { operator delete(p); }

namespace sb {
namespace {

constexpr float kDt = 1 / 60.0f;
constexpr int kObjects = 100;

// The trivial per-frame work most behaviours do.
class Spinner : public Component {
 public:
  float angle = 0;

 protected:
  void Update() override { angle += 90 * Time::DeltaTime(); }
};

// A row of tiles, every third one carrying a pickup volume on a kinematic body, and a ball
// resting on the first tile.
struct BenchScene {
  Scene scene;
  GameLoop loop{scene};
  GameObject* ball = nullptr;

  BenchScene() {
    Time::Reset();
    for (int i = 0; i < kObjects - 1; ++i) {
      GameObject* tile = scene.CreateObject("Tile" + std::to_string(i));
      tile->transform.localPosition = {2.0f * i, 0, 0};
      tile->AddComponent<Spinner>();
      tile->AddComponent<BoxCollider>()->size = {2, 1, 2};
      if (i % 3 == 1) {
        tile->AddComponent<Rigidbody>()->isKinematic = true;
        auto* pickup = tile->AddComponent<BoxCollider>();
        pickup->isTrigger = true;
        pickup->center = {0, 1.5f, 0};
      }
    }
    ball = scene.CreateObject("Ball");
    ball->transform.localPosition = {0, 1.2f, 0};
    ball->AddComponent<Spinner>();
    ball->AddComponent<SphereCollider>()->radius = 0.5f;
    ball->AddComponent<Rigidbody>();
  }
};

void BM_EngineFrame(benchmark::State& state) {
  BenchScene s;
  const InputFrame input;
  for (int i = 0; i < 120; ++i) s.loop.Frame(kDt, input);  // the ball settles; buffers reach size
  if (std::abs(s.ball->transform.position().y - 1.0f) > 1e-3f) {
    state.SkipWithError("the ball is not resting on its tile");
    return;
  }
  size_t before = g_allocations;
  for (auto _ : state) s.loop.Frame(kDt, input);
  state.counters["allocs/frame"] =
      static_cast<double>(g_allocations - before) / static_cast<double>(state.iterations());
  state.counters["components"] = static_cast<double>(s.scene.componentCount());
}
BENCHMARK(BM_EngineFrame);

}  // namespace
}  // namespace sb

BENCHMARK_MAIN();
