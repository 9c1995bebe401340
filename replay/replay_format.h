#pragma once
// The replay file: a small little-endian binary of our own (layout in the README). Decoding checks
// every length against the file and every count against a cap, so a hostile file costs little.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "replay/replay.h"

namespace sb {

class ReplayFormat {
 public:
  // Format 2 added the wall clock's steps, format 3 the key the run was played with, format 4
  // what lived on into the run's load (advert networks, the surviving calendar) and the input of
  // a quit; format 1 and 2 files (no steps, no key) still load, as unkeyed runs, and files before
  // 4 as runs from a fresh launch.
  static constexpr uint16_t kFormatVersion = 4;
  static constexpr uint16_t kOldestFormatVersion = 1;
  static constexpr uint32_t kMaxFrames = 432'000;  // two hours at 60 frames a second
  static constexpr uint32_t kMaxInputs = kMaxFrames;
  static constexpr uint32_t kMaxResizes = 4096;
  static constexpr uint32_t kMaxWallSteps = kMaxFrames;  // at most one a frame
  static constexpr uint32_t kMaxFileBytes = 65'536;  // each of the two data files
  static constexpr size_t kMaxReplayBytes = 8u << 20;

  struct Decoded {
    std::optional<Replay> replay;
    std::string error;  // why it was refused, one line
  };

  static std::string Encode(const Replay& replay);
  // Refuses a replay of another build unless expectVersion is empty.
  static Decoded Decode(std::string_view bytes, std::string_view expectVersion = SWITCHBACK_VERSION);
  // A replay file's bytes ("-": standard input, a pipe or a file), or nothing and why ("it is not a
  // regular file"). Past kMaxReplayBytes the bytes are cut one past it, for Decode to refuse.
  static std::optional<std::string> ReadBytes(const std::filesystem::path& file, std::string& problem);
  // Reads and decodes a file; "-" reads standard input. Refuses files over kMaxReplayBytes unread.
  static Decoded ReadFile(const std::filesystem::path& file, std::string_view expectVersion = SWITCHBACK_VERSION);
};

}  // namespace sb
