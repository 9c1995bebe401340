#pragma once
// Opens web pages (the store page) in the desktop's browser through xdg-open.
#include <functional>
#include <string_view>

namespace sb {

class UrlOpener {
 public:
  using Handler = std::function<bool(std::string_view)>;

  // Refuses (with a warning) anything but a plain http(s) URL; true when the browser was started.
  static bool Open(std::string_view url);
  // Replaces the launcher for URLs that passed the check (tests); null restores xdg-open.
  static void SetHandler(Handler handler);
  // http:// or https://, something after it, and no control characters.
  static bool IsOpenable(std::string_view url);
};

}  // namespace sb
