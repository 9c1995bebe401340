// The browser's entry point: starts the game once the page has loaded the persisted data folder,
// then hands the browser one frame function.
#include <emscripten.h>

#include <string>

#include "engine/world.h"
#include "frontend/web/web_app.h"

namespace {

sb::WebApp* app = nullptr;  // lives as long as the page: the browser keeps calling Frame
bool drawn = false;

EM_JS(void, ShowFailure, (const char* message), { Module.switchbackFailed(UTF8ToString(message)); });
// For the page's load timing: navigation to the first drawn frame.
EM_JS(void, MarkFirstFrame, (), { performance.mark("switchback-first-frame"); });

void Frame() {
  app->Frame(emscripten_get_now() / 1000.0);
  if (!drawn) MarkFirstFrame();
  drawn = true;
}

}  // namespace

// Read-only view of the game for the page: JSON of score, best score and state.
extern "C" EMSCRIPTEN_KEEPALIVE const char* switchback_state() {
  static std::string state;
  state = app ? app->State() : "{}";
  return state.c_str();
}

// The page is going away: a run under way is kept as a fall before the tab goes.
extern "C" EMSCRIPTEN_KEEPALIVE void switchback_end_run() {
  if (app) app->EndRunInProgress(emscripten_get_now() / 1000.0);
}

int main() {
  // The page's one game, current for every animation frame the browser calls.
  static sb::World world;
  static sb::WorldScope playing(world);
  app = new sb::WebApp();
  if (!app->Start(emscripten_get_now() / 1000.0)) {
    ShowFailure("This browser cannot run the game: it needs WebGL.");
    return 1;
  }
  emscripten_set_main_loop(Frame, 0, false);
  return 0;
}
