#pragma once
// The frame just drawn, read back from GL and written as an 8-bit RGB PNG.
#include "platform/share_sheet.h"

namespace sb {

class GlScreenGrabber final : public ScreenGrabber {
 public:
  bool WriteScreenPng(const std::filesystem::path& file, int width, int height) override;
};

}  // namespace sb
