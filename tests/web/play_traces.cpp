// The recorded traces played by the browser build: one line per frame, as tests/sim/traces holds
// them, each case opened by "trace NAME" and the whole closed by "traces done".
// tests/web/trace_test.js runs it in headless chromium and compares every line with the files.
#include <cstdio>
#include <string>

#include "engine/assets.h"
#include "engine/world.h"
#include "tests/sim/trace_player.h"

int main() {
  sb::Assets::SetRoot("/assets");
  int n = 0;
  for (const sb::test::TraceCase& c : sb::test::TraceCases("/traces")) {
    sb::World world;  // a fresh game for each, as each native test has
    sb::WorldScope playing(world);
    sb::test::PlayedTrace played = sb::test::PlayTrace(c, "/tmp/trace-" + std::to_string(n++));
    std::printf("trace %s\n", c.name);
    if (!played.error.empty()) std::printf("error %s\n", played.error.c_str());
    for (const std::string& line : played.lines) std::printf("%s\n", line.c_str());
  }
  std::printf("traces done\n");
  return 0;
}
