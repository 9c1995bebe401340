/*
 * Copies the screen's RGBA pixels without their alpha into a PNG, giving up before any file is
 * written if the read fails.
 */
#include "frontend/gl_screen_grabber.h"

#include <vector>

#include "frontend/screen_capture.h"

namespace sb {

bool GlScreenGrabber::WriteScreenPng(const std::filesystem::path& file, int width, int height) {
  std::vector<uint8_t> rgba;
  if (!ScreenCapture::ReadPixels(width, height, rgba)) return false;
  std::vector<uint8_t> rgb;
  // Two pixels, 8 bytes of RGBA, become 6 of RGB.
  rgb.reserve(rgba.size() / 4 * 3);
  for (size_t i = 0; i < rgba.size(); i += 4) rgb.insert(rgb.end(), {rgba[i], rgba[i + 1], rgba[i + 2]});
  return ScreenCapture::WriteRgbPng(file.string(), width, height, rgb);
}

}  // namespace sb
