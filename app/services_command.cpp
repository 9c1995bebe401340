/*
 * Prints what the local analytics and notification stores hold in a data folder. Both commands
 * work alike: DataFolderFrom picks the folder or settles the exit status, the store's own class
 * reads its file there into a string, and that string goes to stdout. A read that fails prints its
 * complaint on stderr, leaves stdout empty and exits with 1.
 */
#include "app/services_command.h"

#include <cstdio>
#include <filesystem>
#include <optional>

#include "engine/data_folders.h"
#include "sdk/services/local_analytics.h"
#include "sdk/services/local_notifications.h"

namespace sb {

namespace {

// The data folder: --data-dir DIR, else the game's usual one. Nothing when the arguments are wrong
// or help was asked for (status then holds the exit status).
std::optional<std::filesystem::path> DataFolderFrom(const std::vector<std::string>& args, const char* command, int& status) {
  // Wrong arguments are the assumed outcome; the help branch sets 0 instead. Callers read status
  // just when no folder comes back.
  status = 2;
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
    std::printf("usage: switchback %s [--data-dir DIR]\n", command);
    status = 0;
    return std::nullopt;
  }
  if (args.empty()) {
    DataFolders::Configure(std::nullopt, std::nullopt);
    return DataFolders::Data();
  }
  // A named folder is returned as it stands, without configuring DataFolders. A lone --data-dir,
  // or extra arguments, fall through to the usage line.
  if (args.size() == 2 && args[0] == "--data-dir") return std::filesystem::path(args[1]);
  std::fprintf(stderr, "switchback %s: usage: switchback %s [--data-dir DIR]\n", command, command);
  return std::nullopt;
}

}  // namespace

int RunAnalyticsCommand(const std::vector<std::string>& args) {
  int status = 0;
  std::optional<std::filesystem::path> folder = DataFolderFrom(args, "analytics", status);
  if (!folder) return status;
  std::filesystem::path file = *folder / LocalAnalytics::kFileName;
  std::string summary, problem;
  if (!LocalAnalytics::Summarize(file, summary, &problem)) {
    std::fprintf(stderr, "switchback analytics: the log %s %s\n", file.c_str(), problem.c_str());
    return 1;
  }
  // fputs writes the text unchanged, so a percent sign in it is not taken for a format.
  std::fputs(summary.c_str(), stdout);
  return 0;
}

int RunNotificationsCommand(const std::vector<std::string>& args) {
  int status = 0;
  std::optional<std::filesystem::path> folder = DataFolderFrom(args, "notifications", status);
  if (!folder) return status;
  std::string list;
  if (!LocalNotificationStore::ListPending(*folder / LocalNotificationStore::kFileName, list)) {
    std::fprintf(stderr, "switchback notifications: the notification file could not be read\n");
    return 1;
  }
  std::fputs(list.c_str(), stdout);
  return 0;
}

}  // namespace sb
