#include "services/notification_manager.h"

#include "platform/notifications.h"

namespace sb {

Ref<notificationManager> notificationManager::_instance;

notificationManager* notificationManager::managerInstance() {
  if (!_instance && Scene::HasCurrent()) {
    if (auto* found = Scene::Current().FindObjectOfType<notificationManager>()) {
      _instance = found;
      Scene::Current().DontDestroyOnLoad(&found->gameObject());
    }
  }
  return _instance.get();
}

void notificationManager::Awake() {
  if (!_instance) {
    _instance = this;
    scene().DontDestroyOnLoad(&gameObject());
  } else if (_instance.get() != this) {
    scene().Destroy(&gameObject());
  }
}

void notificationManager::Start() {
  if (_instance.get() != this) return;  // a copy on its way out takes no part
  CreateNotificationChannel();
  SendNotification();
}

void notificationManager::CreateNotificationChannel() {
  NotificationChannel channel;
  channel.id = kChannelId;
  channel.name = "Default Channel";
  channel.importance = NotificationImportance::High;
  channel.description = "Generic notifications";
  InstalledNotifications::Get().RegisterNotificationChannel(channel);
}

void notificationManager::SendNotification() {
  LocalNotification notification;
  notification.title = notificationTitle;
  notification.text = notificationText;
  notification.largeIcon = notificationLargeIconId;
  notification.fireTime = Time::WallClockSeconds() + kDelaySeconds;
  InstalledNotifications::Get().SendNotification(notification, kChannelId);
}

}  // namespace sb
