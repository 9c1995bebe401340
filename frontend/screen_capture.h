#pragma once
// Screenshots: the current GL framebuffer read back and saved as a PNG.
#include <cstdint>
#include <string>
#include <vector>

namespace sb {

class ScreenCapture {
 public:
  // Reads the bound framebuffer (call before SwapBuffers) as RGBA rows, top row first.
  static bool ReadPixels(int width, int height, std::vector<uint8_t>& rgba);
  // Encodes top-row-first RGBA pixels as a PNG written atomically (temporary file, then rename).
  static bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba);
  // The same for 8-bit RGB pixels without alpha.
  static bool WriteRgbPng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb);
  // ReadPixels then WritePng. False, logged, on any failure.
  static bool SavePng(const std::string& path, int width, int height);

 private:
  static bool WritePixels(const std::string& path, int width, int height, int channels, const std::vector<uint8_t>& pixels);
};

}  // namespace sb
