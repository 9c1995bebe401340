/*
 * Turns the bound GL framebuffer into a PNG file. SavePng chains the steps: ReadPixels copies the
 * frame and flips it, the alpha bytes are made opaque, and WritePixels encodes in memory before
 * one atomic file write. The two public writers differ only in the channel count they pass on. A
 * step that fails ends the chain with false.
 */
#include "frontend/screen_capture.h"

#include <GLES2/gl2.h>

#include <cstring>
#include <string_view>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include "engine/file_system.h"
#include "engine/log.h"

namespace sb {
namespace {

// Write callback for stb: context is the string that WritePixels passes, and appending keeps the
// bytes in order however many calls the encoder makes.
void AppendBytes(void* context, void* data, int size) {
  static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<size_t>(size));
}

}  // namespace

bool ScreenCapture::ReadPixels(int width, int height, std::vector<uint8_t>& rgba) {
  if (width <= 0 || height <= 0) {
    Log::Error("Cannot capture an empty framebuffer");
    return false;
  }
  const size_t rowBytes = static_cast<size_t>(width) * 4;
  rgba.resize(rowBytes * height);
  // Rows must come without padding, as the buffer holds exactly width * 4 bytes for each. With an
  // alignment of 8, a row 3 pixels wide would take 16 bytes instead of 12 and overrun it.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  GLenum error = glGetError();
  if (error != GL_NO_ERROR) {
    Log::Error("Cannot read the framebuffer: GL error " + std::to_string(error));
    return false;
  }
  // GL's first row is the bottom one.
  std::vector<uint8_t> row(rowBytes);
  // Rows are swapped from the outside in. A height of 5 swaps 0 with 4 and 1 with 3, and row 2
  // stays.
  for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom) {
    uint8_t* a = rgba.data() + rowBytes * top;
    uint8_t* b = rgba.data() + rowBytes * bottom;
    std::memcpy(row.data(), a, rowBytes);
    std::memcpy(a, b, rowBytes);
    std::memcpy(b, row.data(), rowBytes);
  }
  return true;
}

bool ScreenCapture::WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba) {
  return WritePixels(path, width, height, 4, rgba);
}

bool ScreenCapture::WriteRgbPng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb) {
  return WritePixels(path, width, height, 3, rgb);
}

bool ScreenCapture::WritePixels(const std::string& path, int width, int height, int channels, const std::vector<uint8_t>& pixels) {
  // The encoder gets a bare pointer and trusts the dimensions, so the size must match exactly: 2 x
  // 2 RGB pixels are 12 bytes.
  if (width <= 0 || height <= 0 || pixels.size() != static_cast<size_t>(width) * height * channels) {
    Log::Error("Cannot write " + path + ": the pixels do not match the size");
    return false;
  }
  std::string png;
  if (!stbi_write_png_to_func(AppendBytes, &png, width, height, channels, pixels.data(), width * channels) || png.empty()) {
    Log::Error("Cannot encode the PNG for " + path);
    return false;
  }
  return files::WriteAtomic(path, png);
}

bool ScreenCapture::SavePng(const std::string& path, int width, int height) {
  std::vector<uint8_t> rgba;
  if (!ReadPixels(width, height, rgba)) return false;
  // The window's alpha channel is not what the player sees.
  for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
  return WritePng(path, width, height, rgba);
}

}  // namespace sb
