/*
 * Awake settles which copy is the one instance, and Start, which runs after it, lets that copy
 * alone register the channel and schedule the reminder. The instance may be cached either by Awake
 * or by an earlier call of managerInstance.
 */
#include "services/notification_manager.h"

#include "platform/notifications.h"

namespace sb {

WorldLocal<Ref<notificationManager>> notificationManager::_instance;

// Null when there is no current scene or it holds no manager; a miss is not remembered, so the
// next call searches again.
notificationManager* notificationManager::managerInstance() {
  Ref<notificationManager>& cached = *_instance;
  if (!cached && Scene::HasCurrent()) {
    if (auto* found = Scene::Current().FindObjectOfType<notificationManager>()) {
      cached = found;
      Scene::Current().DontDestroyOnLoad(&found->gameObject());
    }
  }
  return cached.get();
}

void notificationManager::Awake() {
  Ref<notificationManager>& cached = *_instance;
  if (!cached) {
    cached = this;
    scene().DontDestroyOnLoad(&gameObject());
  } else if (cached.get() != this) {
    // The identity test above matters: managerInstance may have cached this very object before its
    // Awake, and it must not destroy itself.
    scene().Destroy(&gameObject());
  }
}

void notificationManager::Start() {
  if (_instance->get() != this) return;  // a copy on its way out takes no part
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
