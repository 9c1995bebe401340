#include "server/player_name.h"

#include <utf8proc.h>

#include <cstdlib>
#include <memory>

namespace sb::server {

namespace {

bool Unshowable(utf8proc_int32_t c) {
  switch (utf8proc_category(c)) {
    case UTF8PROC_CATEGORY_CC:  // controls
    case UTF8PROC_CATEGORY_CF:  // format: direction overrides, zero widths, joiners, tags
    case UTF8PROC_CATEGORY_ZL:  // line and paragraph separators
    case UTF8PROC_CATEGORY_ZP:
      return true;
    default:
      return false;
  }
}

}  // namespace

PlayerName CheckPlayerName(std::string_view name, size_t maxChars) {
  utf8proc_uint8_t* mapped = nullptr;
  utf8proc_ssize_t length = utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(name.data()),
                                         static_cast<utf8proc_ssize_t>(name.size()), &mapped,
                                         static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_COMPOSE));
  std::unique_ptr<utf8proc_uint8_t, decltype(&std::free)> owned(mapped, &std::free);
  if (length < 0) return {"", "the name is not UTF-8"};
  std::string text(reinterpret_cast<const char*>(mapped), static_cast<size_t>(length));
  size_t count = 0;
  for (utf8proc_ssize_t i = 0; i < length; ++count) {
    utf8proc_int32_t c = 0;
    i += utf8proc_iterate(mapped + i, length - i, &c);
    if (Unshowable(c)) return {"", "the name holds a control, format or direction character"};
  }
  // utf8proc_map stops at a NUL only with NULLTERM, so a NUL is seen above as the control it is.
  if (count == 0 || count > maxChars) return {"", "the name must be 1 to " + std::to_string(maxChars) + " characters"};
  return {std::move(text), ""};
}

}  // namespace sb::server
