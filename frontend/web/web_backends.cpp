#include "frontend/web/web_backends.h"

#include <emscripten.h>

#include "engine/device.h"
#include "engine/file_system.h"
#include "engine/log.h"
#include "engine/url_opener.h"

namespace sb {
namespace {

bool dataChanged = false;

EM_JS(void, OpenTab, (const char* url), { window.open(UTF8ToString(url), "_blank", "noopener"); });
EM_JS(void, VibrateOnce, (), {
  if (navigator.vibrate) navigator.vibrate(200);
});
EM_JS(void, ConsoleLine, (int level, const char* text), {
  var write = level == 2 ? console.error : level == 1 ? console.warn : console.log;
  write.call(console, UTF8ToString(text));
});
EM_JS(void, Persist, (), { Module.switchbackPersist(); });

// noopener: the store page gets no handle on the game's tab (and window.open then returns null even
// when the tab opened, so there is nothing to check).
bool OpenInNewTab(std::string_view url) {
  std::string text(url);
  OpenTab(text.c_str());
  return true;
}

// Each level to its own console method, so the page's console shows errors as errors and nothing else.
void LogToConsole(LogLevel level, std::string_view text) {
  std::string line(text);
  ConsoleLine(static_cast<int>(level), line.c_str());
}

}  // namespace

void WebBackends::Install() {
  Log::SetSink(LogToConsole);
  files::SetChangeHook([](const std::filesystem::path&) { dataChanged = true; });
  UrlOpener::SetHandler(OpenInNewTab);
  Device::SetVibrator(VibrateOnce);
}

void WebBackends::Uninstall() {
  Log::ResetSink();
  files::SetChangeHook(nullptr);
  UrlOpener::SetHandler(nullptr);
  Device::SetVibrator(nullptr);
}

void WebBackends::FlushIfChanged() {
  if (!dataChanged) return;
  dataChanged = false;
  Persist();
}
}  // namespace sb
