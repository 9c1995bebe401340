#pragma once
// Preference reads that say so when a key holds the wrong type, instead of quietly giving the default.
#include <string>
#include <string_view>

namespace sb {

class StoredKeys {
 public:
  // The integer under the key; absent: def; another type: def and an error line naming the key.
  static int ReadInt(std::string_view key, int def = 0);
  // The text under the key; absent: def; another type: def and an error line naming the key.
  static std::string ReadString(std::string_view key, std::string_view def = "");
};

}  // namespace sb
