#include "sdk/services/desktop_share_sheet.h"

#include <sys/wait.h>

#include <cstdlib>
#include <string_view>
#include <system_error>

#include "engine/file_system.h"
#include "engine/log.h"
#include "engine/quiet_spawn.h"
#include "engine/time.h"
#include "engine/ui_text.h"

namespace sb {

namespace {

constexpr const char* kSubfolder = "Switchback";

std::filesystem::path Home() {
  const char* home = std::getenv("HOME");
  return home && *home ? std::filesystem::path(home) : std::filesystem::path(".");
}

// The value of XDG_PICTURES_DIR in user-dirs.dirs ("$HOME/..." or an absolute path), if set there.
std::filesystem::path PicturesFromUserDirs() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  std::filesystem::path dirs = (config && *config ? std::filesystem::path(config) : Home() / ".config") / "user-dirs.dirs";
  std::optional<std::string> text = files::ReadAll(dirs);
  if (!text) return {};
  constexpr std::string_view key = "XDG_PICTURES_DIR=\"";
  size_t at = text->find(key);
  if (at == std::string::npos || (at > 0 && (*text)[at - 1] != '\n')) return {};
  size_t start = at + key.size(), end = text->find('"', start);
  if (end == std::string::npos) return {};
  std::string value = text->substr(start, end - start);
  if (value.rfind("$HOME", 0) == 0) return Home() / std::filesystem::path(value.substr(5)).relative_path();
  if (!value.empty() && value[0] == '/') return value;
  return {};
}

// xdg-open on the folder, as its own process with an argument vector; nothing is waited for and
// nothing it prints reaches the terminal.
pid_t OpenInFileViewer(const std::filesystem::path& folder) {
  return SpawnQuietly("xdg-open", folder.string());
}

// Reaps the launchers that have finished, without blocking the frame.
void ReapFinished(std::vector<int>& pids) {
  std::erase_if(pids, [](int pid) { return waitpid(pid, nullptr, WNOHANG) != 0; });
}

// The folder as a player reads it: the home folder written as "~".
std::string ForPeople(const std::filesystem::path& folder) {
  std::string home = Home().string(), text = folder.string();
  if (!home.empty() && home != "." && text.rfind(home + "/", 0) == 0) return "~" + text.substr(home.size());
  return text;
}

}  // namespace

DesktopShareSheet::DesktopShareSheet(std::filesystem::path picturesFolder, Clipboard* clipboard, bool openFolder)
    : folder_(std::move(picturesFolder)), clipboard_(clipboard), openFolder_(openFolder) {}

DesktopShareSheet::~DesktopShareSheet() { ReapFinished(openers_); }

std::filesystem::path DesktopShareSheet::DefaultPicturesFolder() {
  std::filesystem::path pictures = PicturesFromUserDirs();
  if (pictures.empty()) pictures = Home() / "Pictures";
  return pictures / kSubfolder;
}

std::filesystem::path DesktopShareSheet::FreeName(const std::filesystem::path& folder, std::time_t when) {
  std::tm local{};
  localtime_r(&when, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  std::filesystem::path name = folder / (std::string("switchback-") + stamp + ".png");
  for (int n = 2; files::Exists(name); ++n) name = folder / (std::string("switchback-") + stamp + "-" + std::to_string(n) + ".png");
  return name;
}

std::string DesktopShareSheet::Show(const ShareRequest& request) {
  if (clipboard_) clipboard_->SetText(request.text);
  if (request.files.empty()) return clipboard_ ? "Text and link copied" : "";
  std::error_code ec;
  std::filesystem::create_directories(folder_, ec);
  std::filesystem::path target = FreeName(folder_, Time::WallClockSeconds());
  std::filesystem::copy_file(request.files.front(), target, std::filesystem::copy_options::none, ec);
  if (ec) {
    Log::Error("Share: cannot copy " + request.files.front().string() + " to " + target.string() + ": " + ec.message());
    return "The picture could not be saved";
  }
  Log::Info("Share: picture saved as " + target.string());
  ReapFinished(openers_);
  if (openFolder_)
    if (pid_t pid = OpenInFileViewer(folder_)) openers_.push_back(pid);
  // One short line: the banner has room for little more than the folder.
  return "Saved to " + ForPeople(folder_);
}

}  // namespace sb
