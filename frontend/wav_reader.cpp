/*
 * Decodes a WAV file held in memory into 16-bit samples, walking its chunks until both the format
 * and the data have been seen, in either order. Load reads the file and hands the bytes to Parse,
 * which leaves the format checks to ReadFormat and converts samples only once both chunks are
 * accepted. A refusal travels up as text in error, which Load logs with the path.
 */
#include "frontend/wav_reader.h"

#include <algorithm>

#include "engine/file_system.h"
#include "engine/log.h"

namespace sb {
namespace {

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatExtensible = 0xFFFE;

// Little-endian, built byte by byte so the host's byte order and alignment do not matter: bytes 34
// 12 give 0x1234. The uint8_t casts stop bytes from 0x80 up being sign-extended. The caller must
// have checked that at + 1 lies inside b.
uint16_t U16(std::string_view b, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8);
}

uint32_t U32(std::string_view b, size_t at) { return U16(b, at) | static_cast<uint32_t>(U16(b, at + 2)) << 16; }

struct Format {
  uint16_t tag = 0, channels = 0, blockAlign = 0, bits = 0;
  uint32_t rate = 0;
};

bool ReadFormat(std::string_view chunk, Format& f, std::string& error) {
  if (chunk.size() < 16) {
    error = "format chunk too short";
    return false;
  }
  f.tag = U16(chunk, 0);
  f.channels = U16(chunk, 2);
  f.rate = U32(chunk, 4);
  f.blockAlign = U16(chunk, 12);
  f.bits = U16(chunk, 14);
  // The extensible header carries the real format in the first two bytes of its sub-format GUID.
  if (f.tag == kFormatExtensible) {
    if (chunk.size() < 40) {
      error = "extensible format chunk too short";
      return false;
    }
    f.tag = U16(chunk, 24);
  }
  // Passing these tests leaves blockAlign at 2 or 4, so Parse can divide by it. error must arrive
  // empty, because an empty error means success below.
  if (f.tag != kFormatPcm) error = "not PCM (format " + std::to_string(f.tag) + ")";
  else if (f.bits != 16) error = std::to_string(f.bits) + "-bit samples, not 16-bit";
  else if (f.channels != 1 && f.channels != 2) error = std::to_string(f.channels) + " channels, not 1 or 2";
  else if (f.rate == 0 || f.rate > 384000) error = "sample rate " + std::to_string(f.rate) + " out of range";
  else if (f.blockAlign != f.channels * 2) error = "block size does not match the channels";
  return error.empty();
}

}  // namespace

std::optional<WavData> WavReader::Parse(std::string_view bytes, std::string& error) {
  error.clear();
  if (bytes.size() < 12 || bytes.substr(0, 4) != "RIFF" || bytes.substr(8, 4) != "WAVE") {
    error = "not a RIFF WAVE file";
    return std::nullopt;
  }
  Format format;
  bool haveFormat = false;
  std::string_view data;
  bool haveData = false;
  size_t at = 12;
  while (!(haveFormat && haveData)) {
    // at never exceeds bytes.size(), so this subtraction cannot wrap.
    if (bytes.size() - at < 8) {
      error = haveFormat ? "no data chunk (file cut short?)" : "no format chunk (file cut short?)";
      return std::nullopt;
    }
    std::string_view id = bytes.substr(at, 4);
    const size_t size = U32(bytes, at + 4);
    at += 8;
    // Compared by subtraction because at + size could wrap where size_t has 32 bits.
    if (size > bytes.size() - at) {
      error = "chunk '" + std::string(id) + "' runs past the end of the file (cut short?)";
      return std::nullopt;
    }
    std::string_view body = bytes.substr(at, size);
    if (id == "fmt ") {
      if (!ReadFormat(body, format, error)) return std::nullopt;
      haveFormat = true;
    } else if (id == "data") {
      data = body;
      haveData = true;
    }
    // A 5-byte chunk advances at by 6. The clamp below covers a last chunk whose padding byte is
    // absent.
    at += size + (size & 1);  // chunks are padded to an even length
    at = std::min(at, bytes.size());
  }
  // A 16-bit stereo frame is 4 bytes, so 10 bytes of data are refused.
  if (data.empty() || data.size() % format.blockAlign != 0) {
    error = data.empty() ? "no samples" : "data is not a whole number of frames";
    return std::nullopt;
  }
  WavData wav;
  wav.sampleRate = static_cast<int>(format.rate);
  wav.channels = format.channels;
  wav.samples.resize(data.size() / 2);
  for (size_t i = 0; i < wav.samples.size(); ++i) wav.samples[i] = static_cast<int16_t>(U16(data, i * 2));
  return wav;
}

std::optional<WavData> WavReader::Load(const std::string& path) {
  std::optional<std::string> bytes = files::ReadAll(path);
  if (!bytes) {
    Log::Error("Cannot read the sound " + path);
    return std::nullopt;
  }
  std::string error;
  std::optional<WavData> wav = Parse(*bytes, error);
  if (!wav) Log::Error("Cannot use the sound " + path + ": " + error);
  return wav;
}

}  // namespace sb
