#pragma once
// The real backends of a session on this machine, installed behind the SDK interfaces where no
// other backend (a test's fake) is installed yet, and removed again when the session ends.
#include <ctime>
#include <filesystem>
#include <memory>

namespace sb {

class AnalyticsService;
class GameServices;
class LocalNotificationStore;
class DesktopNotifier;
class ShareSheet;

struct LocalServicesOptions {
  std::filesystem::path dataDir;
  // Open the pictures folder in the desktop's file viewer after a share (interactive play only).
  bool openSharedFolder = false;
};

class LocalServices {
 public:
  explicit LocalServices(const LocalServicesOptions& options);
  ~LocalServices();
  LocalServices(const LocalServices&) = delete;

  // Once a frame: shows the notifications whose time has come.
  void Frame(std::time_t now);

 private:
  // Makes the backends of this platform: local_backends.cpp, which the browser build and the
  // replayer replace.
  void MakeBackends(const LocalServicesOptions& options);
  // A re-play's (replay_backends.cpp): what the game sees answered as on a fresh installation, and
  // nothing reaching past the process (no files, desktop, network or programs).
  void MakeReplayBackends();

  // By their interfaces: each platform fills them with its own backends.
  std::unique_ptr<AnalyticsService> analytics_;
  std::unique_ptr<GameServices> gameServices_;
  std::unique_ptr<DesktopNotifier> notifier_;
  std::unique_ptr<LocalNotificationStore> notifications_;
  std::unique_ptr<ShareSheet> shareSheet_;
  std::time_t lastCheck_ = 0;
};

}  // namespace sb
