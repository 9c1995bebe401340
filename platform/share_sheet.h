#pragma once
// Sharing a picture of the screen: the screen grabbed into a PNG file, then a share request (files,
// subject, text) handed to the share sheet.
#include <filesystem>
#include <string>
#include <vector>

#include "platform/service_slot.h"

namespace sb {

struct ShareRequest {
  std::vector<std::filesystem::path> files;
  std::string subject;
  std::string text;
};

class ShareSheet {
 public:
  virtual ~ShareSheet() = default;
  // Returns at once with a line for the player saying what became of the share ("" for nothing).
  virtual std::string Show(const ShareRequest& request) = 0;
};

// The screen as drawn this frame, as 8-bit RGB without alpha.
class ScreenGrabber {
 public:
  virtual ~ScreenGrabber() = default;
  // Writes a PNG of the whole screen (width x height pixels) to the file, replacing it. False when
  // there is no screen to read or the file cannot be written.
  virtual bool WriteScreenPng(const std::filesystem::path& file, int width, int height) = 0;
};

// Where text handed to other apps goes.
class Clipboard {
 public:
  virtual ~Clipboard() = default;
  virtual void SetText(const std::string& text) = 0;
};

class NoShareSheet final : public ShareSheet {
 public:
  std::string Show(const ShareRequest&) override { return ""; }
};

class NoScreenGrabber final : public ScreenGrabber {
 public:
  bool WriteScreenPng(const std::filesystem::path&, int, int) override { return false; }
};

class NoClipboard final : public Clipboard {
 public:
  void SetText(const std::string&) override {}
};

using InstalledShareSheet = ServiceSlot<ShareSheet, NoShareSheet>;
using InstalledScreenGrabber = ServiceSlot<ScreenGrabber, NoScreenGrabber>;
using InstalledClipboard = ServiceSlot<Clipboard, NoClipboard>;

}  // namespace sb
