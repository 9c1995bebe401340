#pragma once
// A screen grabber without a screen: writes a PNG of the asked size in one colour. The simulator
// and tests use it where the window would read the framebuffer.
#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/share_sheet.h"

namespace sb {

class SolidScreenGrabber final : public ScreenGrabber {
 public:
  bool WriteScreenPng(const std::filesystem::path& file, int width, int height) override;
  int grabs = 0;

  // An 8-bit RGB PNG of one colour, stored without compression.
  static std::string EncodeSolidPng(int width, int height, uint8_t r, uint8_t g, uint8_t b);
};

}  // namespace sb
