// The hand-over of notifications raised on a network's own thread: handlers run on the main loop,
// at the frame's routine step, and not at all once unsubscribed.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "ads/main_loop_handler.h"
#include "sdk/ads/callback_thread.h"
#include "tests/engine/scene_fixture.h"
#include "engine/event.h"

namespace sb::test {
namespace {

class MainLoopHandlerTest : public SceneFixture {
 protected:
  Event<const std::string&> notification;
  CallbackThread network;
  std::vector<std::thread::id> threads;
  std::vector<std::string> heard;
  // Declared last and so destroyed first, while the event it subscribes to still exists.
  MainLoopHandler<const std::string&> handler;

  void Subscribe() {
    handler.Subscribe(notification, [this](const std::string& text) {
      threads.push_back(std::this_thread::get_id());
      heard.push_back(text);
    });
  }
  void RaiseOnNetwork(std::string text) {
    // The text is captured by copy, so the task does not depend on the parameter, which ends with
    // this call.
    network.Run([this, text] { notification.Raise(text); });
  }
};

TEST_F(MainLoopHandlerTest, HandlersRunOnTheMainThreadInTheNextFrame) {
  Subscribe();
  RaiseOnNetwork("loaded");
  RaiseOnNetwork("closed");
  // The raise alone must not call the handler; it waits for Frame, and both texts then arrive in
  // the order raised.
  EXPECT_TRUE(heard.empty()) << "ran on the network's thread";
  Frame();
  EXPECT_EQ(heard, (std::vector<std::string>{"loaded", "closed"}));
  ASSERT_EQ(threads.size(), 2u);
  for (std::thread::id id : threads) {
    EXPECT_EQ(id, std::this_thread::get_id());
    EXPECT_NE(id, network.id());
  }
}

TEST_F(MainLoopHandlerTest, UnsubscribingDropsANotificationAlreadyOnItsWay) {
  Subscribe();
  RaiseOnNetwork("closed");
  // One notification is raised before this and one after it: neither may be heard in the frame.
  handler.Unsubscribe();
  RaiseOnNetwork("later");
  Frame();
  EXPECT_TRUE(heard.empty());
  EXPECT_EQ(notification.SubscriberCount(), 0u);
}

TEST_F(MainLoopHandlerTest, ResubscribingHearsOnlyTheNewSubscription) {
  Subscribe();
  RaiseOnNetwork("old");
  // A second Subscribe replaces the first: it drops what was waiting and leaves the event with one
  // subscriber.
  Subscribe();
  RaiseOnNetwork("new");
  Frame();
  EXPECT_EQ(heard, std::vector<std::string>{"new"});
  EXPECT_EQ(notification.SubscriberCount(), 1u);
}

}  // namespace
}  // namespace sb::test
