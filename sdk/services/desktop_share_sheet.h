#pragma once
// Sharing on a desktop: the picture is copied into the player's pictures folder under a new name,
// the text goes on the clipboard, and the player is told where the picture went. The folder can
// be opened in the desktop's file viewer, started directly (never through a shell).
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/share_sheet.h"

namespace sb {

class DesktopShareSheet final : public ShareSheet {
 public:
  // The clipboard may be null (no window); openFolder starts xdg-open on the folder after a share.
  DesktopShareSheet(std::filesystem::path picturesFolder, Clipboard* clipboard, bool openFolder);
  ~DesktopShareSheet() override;
  DesktopShareSheet(const DesktopShareSheet&) = delete;

  std::string Show(const ShareRequest& request) override;

  // $XDG_PICTURES_DIR from the user-dirs file, else ~/Pictures, with our subfolder.
  static std::filesystem::path DefaultPicturesFolder();
  // A file name in the folder that no file has yet: switchback-YYYYMMDD-HHMMSS[-N].png.
  static std::filesystem::path FreeName(const std::filesystem::path& folder, std::time_t when);

 private:
  std::filesystem::path folder_;
  Clipboard* clipboard_;
  bool openFolder_;
  std::vector<int> openers_;  // file viewer launchers not yet reaped
};

}  // namespace sb
