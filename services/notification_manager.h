#pragma once
// Schedules one reminder per launch, six hours ahead, on a channel of its own. Its object survives
// scene reloads, so a retry schedules nothing more; copies made by later loads remove themselves.
#include <cstdint>
#include <string>

#include "platform/engine.h"
#include "engine/world.h"

namespace sb {

class notificationManager : public Component {
 public:
  std::string notificationId = "NotificationDaily";
  std::string notificationLargeIconId = "dorvexIcon";
  std::string notificationTitle = "Your friend's are playing the game right now.";
  std::string notificationText = "Make sure they don't beat your highscore..";
  int32_t identifier = 0;
  static WorldLocal<Ref<notificationManager>> _instance;

  static constexpr const char* kChannelId = "channel_id";
  static constexpr int64_t kDelaySeconds = 6 * 60 * 60;

  static notificationManager* managerInstance();
  void CreateNotificationChannel();
  void SendNotification();

 protected:
  void Awake() override;
  void Start() override;
};

}  // namespace sb
