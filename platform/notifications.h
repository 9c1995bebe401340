#pragma once
// The local-notification SDK: channels, and notifications scheduled for a local time.
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "platform/service_slot.h"

namespace sb {

enum class NotificationImportance { None = 0, Min = 1, Low = 2, Default = 3, High = 4 };

struct NotificationChannel {
  std::string id;
  std::string name;
  NotificationImportance importance = NotificationImportance::None;
  std::string description;
  bool canBypassDnd = false;
  bool canShowBadge = false;
  bool enableLights = false;
  bool enableVibration = false;
  std::vector<int64_t> vibrationPattern;
  int lockScreenVisibility = 0;
};

struct LocalNotification {
  std::string title;
  std::string text;
  std::string smallIcon;
  std::string largeIcon;
  std::time_t fireTime = 0;  // absolute, computed from the local clock when scheduled
  int64_t repeatIntervalSeconds = 0;  // zero: fires once
  bool shouldAutoCancel = false;
  bool showTimestamp = false;
  int number = 0;
  std::string intentData;
  std::string group;
  std::string sortKey;
};

class LocalNotifications {
 public:
  virtual ~LocalNotifications() = default;
  virtual void RegisterNotificationChannel(const NotificationChannel& channel) = 0;
  // Returns the id of the scheduled notification (0 when it could not be scheduled).
  virtual int SendNotification(const LocalNotification& notification, const std::string& channelId) = 0;
};

// Schedules nothing.
class NoLocalNotifications final : public LocalNotifications {
 public:
  void RegisterNotificationChannel(const NotificationChannel&) override {}
  int SendNotification(const LocalNotification&, const std::string&) override { return 0; }
};

using InstalledNotifications = ServiceSlot<LocalNotifications, NoLocalNotifications>;

}  // namespace sb
