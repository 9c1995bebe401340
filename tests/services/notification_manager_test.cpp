// The reminder in the real scene: one per launch, six hours ahead, on its own channel.
#include <gtest/gtest.h>

#include "sdk/services/fake_notifications.h"
#include "services/notification_manager.h"
#include "tests/support/game_fixture.h"
#include "ui/ui_manger.h"
#include "engine/scene.h"

namespace sb::test {
namespace {

// Counts what reaches a recording notification service over launches and retries. The fake belongs
// to the fixture and not to the session, so its lists keep growing when a test resets the session
// and starts another launch. The scene is created by the first frames, after the fake has been
// installed.
class NotificationManagerTest : public RunFixture {
 protected:
  FakeNotifications notifications;
  ScopedInstall<InstalledNotifications, FakeNotifications> installed{notifications};
};

TEST_F(NotificationManagerTest, ALaunchSchedulesOneReminderSixHoursAheadWithTheFixedTexts) {
  RunFrames(3);
  ASSERT_EQ(notifications.channels.size(), 1u);
  const NotificationChannel& channel = notifications.channels[0];
  EXPECT_EQ(channel.id, "channel_id");
  EXPECT_EQ(channel.name, "Default Channel");
  EXPECT_EQ(channel.importance, NotificationImportance::High);
  // Pins the number behind the enum as well as its name, since Android's high importance level is
  // 4.
  EXPECT_EQ(static_cast<int>(channel.importance), 4);
  EXPECT_EQ(channel.description, "Generic notifications");
  EXPECT_FALSE(channel.canBypassDnd || channel.canShowBadge || channel.enableLights || channel.enableVibration);
  ASSERT_EQ(notifications.sent.size(), 1u);
  const auto& [reminder, channelId] = notifications.sent[0];
  EXPECT_EQ(channelId, "channel_id");
  EXPECT_EQ(reminder.title, "Your friend's are playing the game right now.");
  EXPECT_EQ(reminder.text, "Make sure they don't beat your highscore..");
  EXPECT_EQ(reminder.largeIcon, "dorvexIcon");
  // Fire times are in seconds, so six hours are 21600 added to the launch's wall clock.
  EXPECT_EQ(reminder.fireTime, wallClock + 6 * 3600);
  EXPECT_EQ(reminder.repeatIntervalSeconds, 0);
}

TEST_F(NotificationManagerTest, RetriesScheduleNothingMoreAndTheCopiesRemoveThemselves) {
  RunFrames(3);
  notificationManager* first = notificationManager::managerInstance();
  for (int i = 0; i < 2; ++i) {
    Ui()->Retry();
    RunFrames(3);
  }
  EXPECT_EQ(notifications.sent.size(), 1u);
  EXPECT_EQ(notifications.channels.size(), 1u);
  std::vector<notificationManager*> managers;
  Session().scene().FindObjectsOfType(managers, true);
  // Comparing with the first pointer shows that the original manager survives both retries, not
  // merely that one manager is left.
  EXPECT_EQ(managers, std::vector<notificationManager*>{first});
}

TEST_F(NotificationManagerTest, EachLaunchSchedulesItsOwn) {
  RunFrames(2);
  session.reset();
  // The clock moves between the two sessions, so the second reminder must be computed from the new
  // launch time and fire 3600 seconds after the first.
  wallClock += 3600;
  RunFrames(2);
  ASSERT_EQ(notifications.sent.size(), 2u);
  EXPECT_EQ(notifications.sent[1].first.fireTime - notifications.sent[0].first.fireTime, 3600);
}

}  // namespace
}  // namespace sb::test
