/*
 * Appends channels and notifications to public lists in call order, showing nothing and not
 * merging channels that share an id.
 */
#pragma once
// Local notifications for tests: channels and notifications are recorded.
#include <string>
#include <utility>
#include <vector>

#include "platform/notifications.h"

namespace sb {

class FakeNotifications final : public LocalNotifications {
 public:
  void RegisterNotificationChannel(const NotificationChannel& channel) override { channels.push_back(channel); }
  int SendNotification(const LocalNotification& notification, const std::string& channelId) override {
    sent.emplace_back(notification, channelId);
    // The id is the new size of the list: the first notification sent gets 1.
    return static_cast<int>(sent.size());
  }

  std::vector<NotificationChannel> channels;
  std::vector<std::pair<LocalNotification, std::string>> sent;
};

}  // namespace sb
