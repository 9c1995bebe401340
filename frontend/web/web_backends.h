#pragma once
// What the browser puts behind the engine's hooks, all chosen here: storage flushes, the store page,
// vibration and sharing. Advert and service backends for the browser join this list.
#include <string>

namespace sb {

class WebBackends {
 public:
  static void Install();
  static void Uninstall();
  // Writes the persisted data folder to IndexedDB if a file changed since the last call.
  static void FlushIfChanged();
  // Offers a saved PNG to the Web Share API where it can take files, else downloads it.
  static void ShareImage(const std::string& path, const std::string& text);
};

}  // namespace sb
