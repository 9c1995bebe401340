// Frame times of a real window: 3,600 frames (a minute of play) of a bot run at 1080x1920,
// each stepped, drawn, finished by the rasteriser and swapped, as the game loop does. Reports the
// median, 99th percentile and worst frame, for the whole frame (wall clock) and for the CPU time
// of our own thread (game step plus building the draw calls), how many frames miss 16.7 ms, and
// the first frame against the 99th percentile (start-up warms the renderer up, as the game's does).
// Then the game's own window at 540x960, playing with sound for a few seconds: its peak resident
// memory, and how much of that is the rasteriser's code (library pages) and heap (anonymous).
// Needs a display: run under tests/with_display.sh.
#include <benchmark/benchmark.h>

#include <GLES2/gl2.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/process_world.h"
#include "engine/screen.h"
#include "frontend/game_window.h"
#include "frontend/renderer.h"
#include "frontend/scene_renderer.h"
#include "sim/simulator.h"

#include "bench/bot_run.h"
#include "engine/scene.h"

namespace {

constexpr int kFrames = 3600;
constexpr double kBudgetMs = 1000.0 / 60.0;

double ThreadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

double WallMs() {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double Percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5))];
}

void Report(benchmark::State& state, const char* name, const std::vector<double>& ms) {
  state.counters[std::string(name) + "_p50_ms"] = Percentile(ms, 0.5);
  state.counters[std::string(name) + "_p99_ms"] = Percentile(ms, 0.99);
  state.counters[std::string(name) + "_max_ms"] = *std::max_element(ms.begin(), ms.end());
}

void BM_WindowFrameTimes(benchmark::State& state) {
  if (!sb::GameWindow::DisplayAvailable()) {
    state.SkipWithError("no display");
    return;
  }
  const int samples = int(state.range(0)), height = int(state.range(1)), width = height * 9 / 16;
  for (auto _ : state) {
    auto window = std::make_unique<sb::GameWindow>(sb::WindowOptions{.width = width, .height = height, .visible = false});
    auto renderer = std::make_unique<sb::Renderer>();
    if (!window->IsOpen() || !renderer->Init(sb::Font::kDefaultPath, samples)) {
      state.SkipWithError("no window");
      return;
    }
    renderer->multisampleMaxPixels = 1 << 30;  // measure multisampling even where the game leaves it off
    int fw = 0, fh = 0;
    window->FramebufferSize(fw, fh);
    renderer->WarmUp(fw, fh);  // as the game does before its first frame
    sb::Screen::SetSize(float(fw), float(fh));
    sb::SimOptions o = bench::BotRun("switchback-bench-frametime", kFrames);
    {
      sb::Simulator sim(o);
      sb::SceneRenderer scene(*renderer);
      std::vector<double> frame, ours;
      frame.reserve(kFrames);
      ours.reserve(kFrames);
      for (int i = 0; i < kFrames; ++i) {
        const double wall0 = WallMs(), cpu0 = ThreadCpuMs();
        window->PollEvents();
        sim.Step([&] { scene.Draw(sim.session().scene(), fw, fh); });
        ours.push_back(ThreadCpuMs() - cpu0);
        window->SwapBuffers();
        glFinish();  // the rasteriser's work belongs to the frame
        frame.push_back(WallMs() - wall0);
      }
      Report(state, "frame", frame);
      Report(state, "ours_cpu", ours);
      // The first frame should be an ordinary one: start-up has compiled and allocated what it needs.
      state.counters["first_ms"] = frame.front();
      state.counters["first_per_p99"] = frame.front() / Percentile(frame, 0.99);
      state.counters["first_ours_cpu_ms"] = ours.front();
      state.counters["over_16.7ms"] =
          double(std::count_if(frame.begin(), frame.end(), [](double ms) { return ms > kBudgetMs; }));
      state.counters["samples"] = renderer->Samples();
      state.counters["worst_frame_no"] = double(std::max_element(frame.begin(), frame.end()) - frame.begin());
    }
    renderer.reset();
    window.reset();
    std::filesystem::remove_all(*o.dataDir);
  }
}
// Arguments: the multisampling asked for (0: none) and the window's height (width 9/16 of it).
BENCHMARK(BM_WindowFrameTimes)
    ->Args({0, 1920})
    ->Args({sb::Renderer::kDefaultSamples, 1920})
    ->Args({0, 960})
    ->Args({sb::Renderer::kDefaultSamples, 960})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// Resident kilobytes of a process: the named lines of /proc/PID/status, and the library pages
// of the software rasteriser (Mesa's driver and the LLVM it compiles with) from its maps.
struct Resident {
  double peak = 0, anon = 0, file = 0, rasteriserCode = 0;
};

Resident ReadResident(pid_t pid) {
  Resident r;
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    std::istringstream in(line);
    std::string key;
    double kb = 0;
    in >> key >> kb;
    if (key == "VmHWM:") r.peak = kb;
    if (key == "RssAnon:") r.anon = kb;
    if (key == "RssFile:") r.file = kb;
  }
  std::ifstream smaps("/proc/" + std::to_string(pid) + "/smaps");
  bool rasteriser = false;
  for (std::string line; std::getline(smaps, line);) {
    if (!line.empty() && std::isxdigit(static_cast<unsigned char>(line[0])) && line.find('-') < 17)
      rasteriser = line.find("libLLVM") != std::string::npos || line.find("/dri/") != std::string::npos;
    else if (rasteriser && line.rfind("Rss:", 0) == 0)
      r.rasteriserCode += std::stod(line.substr(4));
  }
  return r;
}

void BM_WindowPeakMemory(benchmark::State& state) {
  if (!sb::GameWindow::DisplayAvailable()) {
    state.SkipWithError("no display");
    return;
  }
  const std::filesystem::path game = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "switchback";
  const std::filesystem::path data = std::filesystem::temp_directory_path() / "switchback-bench-memory";
  for (auto _ : state) {
    std::filesystem::remove_all(data);
    pid_t pid = fork();
    if (pid == 0) {
      std::freopen("/dev/null", "w", stderr);
      execl(game.c_str(), game.c_str(), "--autoplay", "--data-dir", data.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    std::this_thread::sleep_for(std::chrono::seconds(5));  // start-up and a few hundred frames
    Resident r = ReadResident(pid);
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("the game did not run");
      return;
    }
    // The game's own high-water mark: the child's rusage would also count the bench it forked from.
    state.counters["peak_MB"] = r.peak / 1024;
    state.counters["anon_MB"] = r.anon / 1024;
    state.counters["file_MB"] = r.file / 1024;
    state.counters["rasteriser_code_MB"] = r.rasteriserCode / 1024;
  }
  std::filesystem::remove_all(data);
}
BENCHMARK(BM_WindowPeakMemory)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
