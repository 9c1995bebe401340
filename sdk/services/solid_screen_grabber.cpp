/*
 * Builds a one-colour PNG in memory and writes it to a file, with no image or compression library.
 * EncodeSolidPng repeats one row of pixels, StoredZlib wraps the rows in a zlib stream without
 * compressing them, and Chunk adds the length and checksum PNG asks for around each part.
 */
#include "sdk/services/solid_screen_grabber.h"

#include <array>
#include <vector>

#include "engine/file_system.h"

namespace sb {

namespace {

// The standard CRC-32 PNG uses, with a table built on first use. from skips the bytes before the
// chunk being summed.
uint32_t Crc32(const std::string& bytes, size_t from) {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  uint32_t c = 0xFFFFFFFFu;
  for (size_t i = from; i < bytes.size(); ++i) c = table[(c ^ static_cast<uint8_t>(bytes[i])) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

// Highest byte first, as PNG and the zlib checksum want: 320 gives 00 00 01 40.
void Put32(std::string& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((v >> shift) & 0xFF);
}

void Chunk(std::string& png, const char* type, const std::string& data) {
  Put32(png, static_cast<uint32_t>(data.size()));
  // Taken after the length is written, because the checksum covers the type and the data but not
  // the length.
  size_t start = png.size();
  png += type;
  png += data;
  Put32(png, Crc32(png, start));
}

// zlib stream of stored (uncompressed) deflate blocks.
std::string StoredZlib(const std::string& raw) {
  std::string z = "\x78\x01";
  size_t at = 0;
  do {
    // A stored block has a 16-bit length, so 70000 bytes become blocks of 65535 and 4465, the
    // second marked last. Length and complement go low byte first: 4465 is 0x1171, written 71 11
    // 8E EE. The loop runs once even for empty input, as the stream needs a last block.
    size_t n = std::min<size_t>(65535, raw.size() - at);
    bool last = at + n == raw.size();
    z += static_cast<char>(last ? 1 : 0);
    z += static_cast<char>(n & 0xFF);
    z += static_cast<char>(n >> 8);
    z += static_cast<char>(~n & 0xFF);
    z += static_cast<char>((~n >> 8) & 0xFF);
    z.append(raw, at, n);
    at += n;
  } while (at < raw.size());
  // Adler-32 of the uncompressed bytes, which ends a zlib stream.
  uint32_t a = 1, b = 0;
  for (unsigned char c : raw) {
    a = (a + c) % 65521;
    b = (b + a) % 65521;
  }
  Put32(z, (b << 16) | a);
  return z;
}

}  // namespace

std::string SolidScreenGrabber::EncodeSolidPng(int width, int height, uint8_t r, uint8_t g, uint8_t b) {
  // Each row starts with a filter byte, left at 0 for no filter, so a width of 2 takes 7 bytes.
  // Width and height must not be negative here, as they are cast to size_t; WriteScreenPng checks
  // them first.
  std::string row(1 + 3 * static_cast<size_t>(width), '\0');
  for (int x = 0; x < width; ++x) {
    row[1 + 3 * x] = static_cast<char>(r);
    row[2 + 3 * x] = static_cast<char>(g);
    row[3 + 3 * x] = static_cast<char>(b);
  }
  std::string raw;
  raw.reserve(row.size() * static_cast<size_t>(height));
  for (int y = 0; y < height; ++y) raw += row;
  std::string header;
  Put32(header, static_cast<uint32_t>(width));
  Put32(header, static_cast<uint32_t>(height));
  // The length is given because the zero bytes would otherwise end the literal early.
  header += std::string("\x08\x02\x00\x00\x00", 5);  // 8-bit RGB, no interlace
  std::string png = "\x89PNG\r\n\x1a\n";
  Chunk(png, "IHDR", header);
  Chunk(png, "IDAT", StoredZlib(raw));
  Chunk(png, "IEND", "");
  return png;
}

bool SolidScreenGrabber::WriteScreenPng(const std::filesystem::path& file, int width, int height) {
  if (width <= 0 || height <= 0) return false;
  // Counts accepted requests, whether or not the file is then written.
  ++grabs;
  return files::WriteAtomic(file, EncodeSolidPng(width, height, 240, 240, 240));
}

}  // namespace sb
