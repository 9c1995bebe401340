#pragma once
// Local notifications kept in a small JSON file in the data folder (written atomically): the
// channels and the pending notifications. One whose time has come, while the game runs or found
// at the next launch, goes to the desktop notifier, else to the log, and leaves the file.
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/notifications.h"
#include "sdk/services/desktop_notifier.h"
#include "engine/json_record.h"

namespace sb {

class LocalNotificationStore final : public LocalNotifications {
 public:
  static constexpr const char* kFileName = "notifications.json";

  struct Channel {
    std::string id, name, description;
    int32_t importance = 0;
    template <class V>
    void VisitFields(V& v) {
      v("id", id);
      v("name", name);
      v("importance", importance);
      v("description", description);
    }
  };
  struct Pending {
    int32_t id = 0;
    std::string channel, title, text, largeIcon;
    double fireTime = 0;        // seconds since the epoch
    std::string fireTimeLocal;  // the same moment in local time, for people reading the file
    template <class V>
    void VisitFields(V& v) {
      v("id", id);
      v("channel", channel);
      v("title", title);
      v("text", text);
      v("largeIcon", largeIcon);
      v("fireTime", fireTime);
      v("fireTimeLocal", fireTimeLocal);
    }
  };
  struct File {
    int32_t nextId = 1;
    std::vector<Channel> channels;
    std::vector<Pending> pending;
    template <class V>
    void VisitFields(V& v) {
      v("nextId", nextId);
      v("channels", channels);
      v("pending", pending);
    }
  };

  // A bad file is logged and kept aside; the store then starts empty. The notifier may be null.
  LocalNotificationStore(std::filesystem::path file, DesktopNotifier* notifier);

  void RegisterNotificationChannel(const NotificationChannel& channel) override;
  int SendNotification(const LocalNotification& notification, const std::string& channelId) override;
  // Shows and removes every notification due at `now`; cheap when none is.
  void DeliverDue(std::time_t now);

  const File& contents() const { return file_; }
  // One line per pending notification, soonest first; false when the file is unreadable.
  static bool ListPending(const std::filesystem::path& file, std::string& out);

 private:
  void Save();
  std::filesystem::path path_;
  DesktopNotifier* notifier_;
  File file_;
};

}  // namespace sb
