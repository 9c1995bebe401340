/*
 * Holds channels and pending notifications in memory as a mirror of one JSON file, read at
 * construction and written again after each change. SendNotification only files an entry under a
 * fresh id; a later DeliverDue hands it over once its time has come. ListPending works on a path
 * alone, without a store.
 */
#include "sdk/services/local_notifications.h"

#include <algorithm>
#include <cstdio>

#include "engine/file_system.h"
#include "engine/json_file.h"
#include "engine/log.h"
#include "engine/json_record.h"

namespace sb {

namespace {

std::string LocalText(std::time_t when) {
  std::tm local{};
  localtime_r(&when, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

}  // namespace

LocalNotificationStore::LocalNotificationStore(std::filesystem::path file, DesktopNotifier* notifier)
    : path_(std::move(file)), notifier_(notifier) {
  files::RemoveStaleTemps(path_);
  ReadJsonFile(path_, file_);
}

void LocalNotificationStore::Save() { WriteJsonFile(path_, file_); }

void LocalNotificationStore::RegisterNotificationChannel(const NotificationChannel& channel) {
  Channel record{channel.id, channel.name, channel.description, static_cast<int32_t>(channel.importance)};
  auto same = std::find_if(file_.channels.begin(), file_.channels.end(), [&](const Channel& c) { return c.id == channel.id; });
  // Registering a known id again replaces its record in place, so repeated launches do not pile up
  // duplicates.
  if (same != file_.channels.end())
    *same = record;
  else
    file_.channels.push_back(record);
  Save();
}

int LocalNotificationStore::SendNotification(const LocalNotification& notification, const std::string& channelId) {
  // Ids start at 1 even if the file holds zero or a negative number. The next id is saved with the
  // entry, so numbering goes on after a restart.
  int32_t id = std::max(file_.nextId, 1);
  file_.nextId = id + 1;
  file_.pending.push_back({id, channelId, notification.title, notification.text, notification.largeIcon,
                           static_cast<double>(notification.fireTime), LocalText(notification.fireTime)});
  Save();
  return id;
}

void LocalNotificationStore::DeliverDue(std::time_t now) {
  auto due = [now](const Pending& p) { return p.fireTime <= static_cast<double>(now); };
  // Leaves early so that a check with nothing due does not rewrite the file.
  if (std::none_of(file_.pending.begin(), file_.pending.end(), due)) return;
  std::vector<Pending> keep;
  for (const Pending& p : file_.pending) {
    if (!due(p)) {
      keep.push_back(p);
      continue;
    }
    // With no notifier, or one that returns false, the text goes to the log. The entry is dropped
    // either way and not tried again.
    if (!notifier_ || !notifier_->Show(p.title, p.text, p.largeIcon))
      Log::Info("Notification (" + p.channel + "): " + p.title + " " + p.text);
  }
  file_.pending = std::move(keep);
  Save();
}

bool LocalNotificationStore::ListPending(const std::filesystem::path& path, std::string& out) {
  // Only reads: a bad file is left where it is for the game to keep aside at its next launch.
  File file;
  // A missing file is not a failure: it lists as having no pending notifications.
  if (files::Exists(path)) {
    std::optional<std::string> text = files::ReadAll(path);
    if (!text || FromJson(*text, file) != JsonReadStatus::Ok) return false;
  }
  std::vector<Pending> pending = file.pending;
  // Stable, so entries with the same fire time stay in the order they were sent.
  std::stable_sort(pending.begin(), pending.end(), [](const Pending& a, const Pending& b) { return a.fireTime < b.fireTime; });
  out.clear();
  for (const Pending& p : pending)
    out += p.fireTimeLocal + "  [" + p.channel + "]  " + p.title + " / " + p.text + "\n";
  if (pending.empty()) out = "no pending notifications\n";
  return true;
}

}  // namespace sb
