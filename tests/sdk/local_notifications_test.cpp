// The notification file: pending ones kept across launches, delivery when due, bad files.
#include <gtest/gtest.h>

#include "sdk/services/local_notifications.h"
#include "tests/engine/log_capture.h"
#include "tests/engine/temp_folder.h"
#include "engine/log.h"

namespace sb {
namespace {

// Stands in for the desktop, recording each notification in the order shown and answering as the
// test sets it. The store is given a pointer to it, sends notifications with a fire time and is
// told the current time through DeliverDue, so no test waits for a clock. Opening another store on
// the same file plays the part of the next launch.
class RecordingNotifier final : public DesktopNotifier {
 public:
  bool Show(const std::string& title, const std::string& body, const std::string& icon) override {
    shown.push_back(title + "|" + body + "|" + icon);
    return answers;
  }
  std::vector<std::string> shown;
  bool answers = true;
};

class LocalNotificationsTest : public testing::Test {
 protected:
  std::filesystem::path File() const { return temp / "notifications.json"; }
  static LocalNotification Reminder(std::time_t at, const char* title = "title") {
    LocalNotification n;
    n.title = title;
    n.text = "text";
    n.largeIcon = "icon";
    n.fireTime = at;
    return n;
  }
  test::LogCapture log;
  test::TempFolder temp;
  RecordingNotifier notifier;
};

TEST_F(LocalNotificationsTest, PendingNotificationsOutliveTheLaunchAndShowOnceDue) {
  {
    LocalNotificationStore store(File(), &notifier);
    NotificationChannel channel;
    channel.id = "channel_id";
    channel.name = "Default Channel";
    channel.importance = NotificationImportance::High;
    store.RegisterNotificationChannel(channel);
    // Registering the same id again must not add a second channel; the next launch counts one.
    store.RegisterNotificationChannel(channel);
    EXPECT_EQ(store.SendNotification(Reminder(1000, "first"), "channel_id"), 1);
    EXPECT_EQ(store.SendNotification(Reminder(2000, "second"), "channel_id"), 2);
    // One second before the first is due.
    store.DeliverDue(999);
    EXPECT_TRUE(notifier.shown.empty());
  }
  std::string listed;
  ASSERT_TRUE(LocalNotificationStore::ListPending(File(), listed));
  EXPECT_NE(listed.find("[channel_id]  first / text"), std::string::npos);
  EXPECT_LT(listed.find("first"), listed.find("second"));

  LocalNotificationStore next(File(), &notifier);  // the next launch finds the first one due
  ASSERT_EQ(next.contents().channels.size(), 1u);
  EXPECT_EQ(next.contents().channels[0].importance, 4);
  // Between the two fire times: the first, 500 seconds late, is shown and the second stays
  // pending.
  next.DeliverDue(1500);
  EXPECT_EQ(notifier.shown, std::vector<std::string>{"first|text|icon"});
  EXPECT_EQ(next.contents().pending.size(), 1u);
  // Only id 2 is pending here, so the counter itself must have survived the launch.
  EXPECT_EQ(next.SendNotification(Reminder(3000), "channel_id"), 3) << "ids are never reused";
  // The other store is still open, so its changes reach the file as they happen and not when it
  // closes.
  LocalNotificationStore reread(File(), &notifier);
  EXPECT_EQ(reread.contents().pending.size(), 2u);
}

TEST_F(LocalNotificationsTest, WithoutADesktopServiceTheNotificationGoesToTheLog) {
  notifier.answers = false;
  LocalNotificationStore store(File(), &notifier);
  store.SendNotification(Reminder(10, "Come back"), "channel_id");
  // A fire time equal to the current time counts as due.
  store.DeliverDue(10);
  EXPECT_TRUE(log.Has(LogLevel::Info, {"Notification (channel_id): Come back text"}));
  // Dropped although the desktop refused it, so it is not logged again at the next delivery.
  EXPECT_TRUE(store.contents().pending.empty());
}

TEST_F(LocalNotificationsTest, TemporaryFilesLeftByAKilledWriteAreRemoved) {
  std::filesystem::path stale = temp / ".notifications.json.tmp-Ab12Cd";
  test::TempFolder::WriteText(stale, "{\"pending\": [");
  // The cleanup happens on opening, before anything is sent or saved.
  LocalNotificationStore store(File(), &notifier);
  EXPECT_FALSE(std::filesystem::exists(stale));
}

TEST_F(LocalNotificationsTest, ABadFileIsKeptAsideAndTheStoreStartsEmpty) {
  // Broken JSON, an id of the wrong type, and channels that are not a list.
  for (const char* bad : {"{not json", R"({"pending": [{"id": "one"}]})", R"({"channels": 7})"}) {
    test::TempFolder::WriteText(File(), bad);
    std::string listed;
    // Listing reports the failure but moves nothing; only opening a store sets the file aside.
    EXPECT_FALSE(LocalNotificationStore::ListPending(File(), listed)) << bad;
    ASSERT_TRUE(std::filesystem::exists(File())) << "listing leaves the file to the game: " << bad;
    LocalNotificationStore store(File(), &notifier);
    EXPECT_TRUE(store.contents().pending.empty()) << bad;
    EXPECT_TRUE(log.Has(LogLevel::Error, {"notifications.json"})) << bad;
    // The path is free again, so the next round writes its own bad file there.
    EXPECT_FALSE(std::filesystem::exists(File())) << "kept aside: " << bad;
  }
}

}  // namespace
}  // namespace sb
