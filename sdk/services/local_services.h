#pragma once
// The real backends of a session on this machine, installed behind the SDK interfaces where no
// other backend (a test's fake) is installed yet, and removed again when the session ends.
#include <ctime>
#include <filesystem>
#include <memory>

namespace sb {

class LocalAnalytics;
class SqliteGameServices;
class LocalNotificationStore;
class DbusDesktopNotifier;
class DesktopShareSheet;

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
  std::unique_ptr<LocalAnalytics> analytics_;
  std::unique_ptr<SqliteGameServices> gameServices_;
  std::unique_ptr<DbusDesktopNotifier> notifier_;
  std::unique_ptr<LocalNotificationStore> notifications_;
  std::unique_ptr<DesktopShareSheet> shareSheet_;
  std::time_t lastCheck_ = 0;
};

}  // namespace sb
