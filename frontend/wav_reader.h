#pragma once
// Reads 16-bit PCM WAV files (mono or stereo), the only kind the game ships. Anything else, or a
// file cut short, is refused with a reason rather than half-read.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sb {

struct WavData {
  int sampleRate = 0;
  int channels = 0;
  std::vector<int16_t> samples;  // interleaved by channel

  size_t Frames() const { return channels > 0 ? samples.size() / static_cast<size_t>(channels) : 0; }
  float Seconds() const { return sampleRate > 0 ? static_cast<float>(Frames()) / static_cast<float>(sampleRate) : 0; }
};

class WavReader {
 public:
  // The file's sound, or nothing with the reason in error.
  static std::optional<WavData> Parse(std::string_view bytes, std::string& error);
  // Reads and parses a file; failures are logged as errors.
  static std::optional<WavData> Load(const std::string& path);
};

}  // namespace sb
