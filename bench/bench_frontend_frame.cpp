// One drawn frame at 1080x1920 on whatever GL the display offers (Mesa's llvmpipe under Xvfb):
// the game step plus drawing the world and the interface, and the game step alone for its share.
// Needs a display: run under tests/with_display.sh.
#include <benchmark/benchmark.h>

#include <GLES2/gl2.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>

#include "bench/process_world.h"
#include "engine/screen.h"
#include "frontend/game_window.h"
#include "frontend/renderer.h"
#include "frontend/scene_renderer.h"
#include "sim/simulator.h"

#include "bench/alloc_counter.h"
#include "bench/bot_run.h"

namespace {

struct Rig {
  std::unique_ptr<sb::GameWindow> window;
  // One renderer with multisampled edges and one without, drawing the same run.
  sb::Renderer smooth, plain;
  std::unique_ptr<sb::Simulator> sim;
  std::unique_ptr<sb::SceneRenderer> smoothScene, plainScene;
  int width = 0, height = 0;

  bool Open() {
    if (!sb::GameWindow::DisplayAvailable()) return false;
    window = std::make_unique<sb::GameWindow>(sb::WindowOptions{.width = 1080, .height = 1920, .visible = false});
    if (!window->IsOpen() || !smooth.Init() || !plain.Init(sb::Font::kDefaultPath, 0)) return false;
    smooth.multisampleMaxPixels = 1 << 30;  // measured even where the game leaves it off
    window->FramebufferSize(width, height);
    sb::Screen::SetSize(float(width), float(height));
    sb::SimOptions o = bench::BotRun("switchback-bench-frontend", 1'000'000'000);
    sim = std::make_unique<sb::Simulator>(o);
    smoothScene = std::make_unique<sb::SceneRenderer>(smooth);
    plainScene = std::make_unique<sb::SceneRenderer>(plain);
    for (int i = 0; i < 1200; ++i) Frame(true, true);
    return true;
  }
  void Frame(bool draw, bool multisampled = true) {
    if (draw) {
      sb::SceneRenderer& scene = multisampled ? *smoothScene : *plainScene;
      sim->Step([&] { scene.Draw(sim->session().scene(), width, height); });
      glFinish();  // the rasteriser's work belongs to the frame
    } else {
      sim->Step();
    }
  }
};

// Torn down by main before exit: the GL driver's own exit handlers, registered when the window
// opened, would otherwise run first and leave the rig freeing into a driver already gone.
std::unique_ptr<Rig>& RigSlot() {
  static std::unique_ptr<Rig> rig;
  return rig;
}

Rig& TheRig() {
  std::unique_ptr<Rig>& rig = RigSlot();
  if (!rig) {
    rig = std::make_unique<Rig>();
    if (!rig->Open()) std::abort();
  }
  return *rig;
}

void BM_DrawnFrame1080x1920(benchmark::State& state) {
  if (!sb::GameWindow::DisplayAvailable()) {
    state.SkipWithError("no display");
    return;
  }
  Rig& rig = TheRig();
  const bool multisampled = state.range(0) > 0;
  long before = bench::allocations.load(), frames = 0;
  for (auto _ : state) {
    rig.Frame(true, multisampled);
    ++frames;
  }
  state.counters["allocs/frame"] = double(bench::allocations.load() - before) / double(frames);
  state.counters["samples"] = multisampled ? rig.smooth.Samples() : 0;
}
// Argument: 0 draws without multisampling, 1 with it.
BENCHMARK(BM_DrawnFrame1080x1920)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GameStepOnly(benchmark::State& state) {
  if (!sb::GameWindow::DisplayAvailable()) {
    state.SkipWithError("no display");
    return;
  }
  Rig& rig = TheRig();
  for (auto _ : state) rig.Frame(false);
}
BENCHMARK(BM_GameStepOnly)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  RigSlot().reset();
  benchmark::Shutdown();
  return 0;
}
