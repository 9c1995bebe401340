/*
 * MakeWav turns a WavSpec into the bytes of a file: it builds the format and data chunks as
 * strings, frames them with PutChunk and puts the RIFF header in front. Nothing is validated, so a
 * spec that contradicts itself yields a file that does too.
 */
#pragma once
// Builds WAV files in memory for the tests, including deliberately odd ones.
#include <cstdint>
#include <string>
#include <vector>

namespace sb::test {

// The defaults describe a valid mono file, so a test names just the fields it bends. Samples are
// written as 16 bits whatever the bits field says.
struct WavSpec {
  uint16_t format = 1;  // PCM
  uint16_t channels = 1;
  uint32_t rate = 44100;
  uint16_t bits = 16;
  int blockAlign = -1;  // -1: the right one for channels and bits
  bool extensible = false;
  std::string chunkBeforeData;  // id (4 chars) + body of an extra chunk, e.g. "LIST" + "abc"
  std::vector<int16_t> samples;
};

// Low byte first, as RIFF requires; bits above the lower 16 are dropped.
inline void PutU16(std::string& out, uint32_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>((v >> 8) & 0xFF));
}

inline void PutU32(std::string& out, uint32_t v) {
  PutU16(out, v & 0xFFFF);
  PutU16(out, v >> 16);
}

// The size leaves out the pad byte: the body "abc" is stored with size 3 but takes 4 bytes.
inline void PutChunk(std::string& out, const std::string& id, const std::string& body) {
  out += id;
  PutU32(out, static_cast<uint32_t>(body.size()));
  out += body;
  if (body.size() % 2) out.push_back('\0');
}

inline std::string MakeWav(const WavSpec& shape) {
  const uint16_t block = shape.blockAlign >= 0 ? static_cast<uint16_t>(shape.blockAlign)
                                              : static_cast<uint16_t>(shape.channels * shape.bits / 8);
  std::string fmt;
  PutU16(fmt, shape.extensible ? 0xFFFE : shape.format);
  PutU16(fmt, shape.channels);
  PutU32(fmt, shape.rate);
  PutU32(fmt, shape.rate * block);
  PutU16(fmt, block);
  PutU16(fmt, shape.bits);
  if (shape.extensible) {
    // Size of the extension that follows: 2 + 4 + 2 + 14 = 22 bytes.
    PutU16(fmt, 22);
    PutU16(fmt, shape.bits);
    PutU32(fmt, shape.channels == 2 ? 3 : 4);
    PutU16(fmt, shape.format);  // sub-format GUID, first two bytes
    // The explicit length is needed because the literal begins with a zero byte, where a plain
    // conversion would stop.
    fmt += std::string("\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 14);
  }
  std::string data;
  for (int16_t s : shape.samples) PutU16(data, static_cast<uint16_t>(s));
  std::string body = "WAVE";
  PutChunk(body, "fmt ", fmt);
  if (!shape.chunkBeforeData.empty()) PutChunk(body, shape.chunkBeforeData.substr(0, 4), shape.chunkBeforeData.substr(4));
  PutChunk(body, "data", data);
  std::string file = "RIFF";
  // Counts "WAVE" and the chunks but not these first 8 bytes: eight mono samples give 4 + 24 + 24
  // = 52 in a file of 60.
  PutU32(file, static_cast<uint32_t>(body.size()));
  return file + body;
}

}  // namespace sb::test
