#pragma once
// What the browser puts behind the engine's hooks: storage flushes, the store page, vibration, the
// log. The browser's versions of sdk/ backends (services among them) are under frontend/web/sdk/.
namespace sb {

class WebBackends {
 public:
  static void Install();
  static void Uninstall();
  // Writes the persisted data folder to IndexedDB if a file changed since the last call.
  static void FlushIfChanged();
};

}  // namespace sb
