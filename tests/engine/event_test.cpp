// Multicast events: order of handlers, and changes to the handler list while it is being raised.
#include "engine/event.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/game_object.h"
#include "tests/engine/scene_fixture.h"
#include "engine/component.h"
#include "engine/scene.h"

namespace sb {
namespace {

using Trace = std::vector<std::string>;

TEST(EventTest, RaiseCallsEverySubscriberInOrder) {
  Event<int> event;
  EXPECT_EQ(event.SubscriberCount(), 0u);
  event.Raise(1);  // only the built-in empty handler
  Trace trace;
  // Each handler copies the name, because the loop variable is gone by the time Raise runs.
  for (std::string name : {"a", "b", "c"})
    event.Subscribe([&trace, name](int v) { trace.push_back(name + std::to_string(v)); });
  EXPECT_EQ(event.SubscriberCount(), 3u);
  event.Raise(7);
  EXPECT_EQ(trace, (Trace{"a7", "b7", "c7"}));
}

TEST(EventTest, UnsubscribeRemovesOneHandlerOnce) {
  Event<> event;
  Trace trace;
  event.Subscribe([&] { trace.push_back("a"); });
  EventToken b = event.Subscribe([&] { trace.push_back("b"); });
  event.Subscribe([&] { trace.push_back("c"); });
  event.Unsubscribe(b);
  // Unsubscribe empties the caller's token, so the second call has nothing to remove and the count
  // stays at 2 instead of dropping to 1.
  EXPECT_FALSE(b);
  event.Unsubscribe(b);
  EXPECT_EQ(event.SubscriberCount(), 2u);
  event.Raise();
  EXPECT_EQ(trace, (Trace{"a", "c"}));
}

// Three handlers a, b, c; b changes the list the first time it runs.
struct Handlers {
  Event<> event;
  Trace trace;
  // The tokens sit beside the event so that a change can remove any handler. d stays empty unless
  // the change adds one.
  EventToken a, b, c, d;
  bool changed = false;
};

struct DuringRaiseCase {
  const char* name;
  void (*change)(Handlers&);
  Trace firstRaise, secondRaise;
};

// A removed handler that has not run yet is skipped in the same raise: b removes c, giving a b.
// Removing one that already ran must not make the raise skip or repeat another, so the first trace
// stays a b c. A handler added during a raise waits for the next.
const DuringRaiseCase kDuringRaise[] = {
    {"b removes itself", [](Handlers& h) { h.event.Unsubscribe(h.b); }, {"a", "b", "c"}, {"a", "c"}},
    {"b removes a later handler", [](Handlers& h) { h.event.Unsubscribe(h.c); }, {"a", "b"}, {"a", "b"}},
    {"b removes an earlier handler", [](Handlers& h) { h.event.Unsubscribe(h.a); }, {"a", "b", "c"}, {"b", "c"}},
    {"b adds a handler",
     [](Handlers& h) { h.d = h.event.Subscribe([&h] { h.trace.push_back("d"); }); },
     {"a", "b", "c"},
     {"a", "b", "c", "d"}},
};

TEST(EventTest, ChangesDuringRaiseApplyFromTheNextHandler) {
  for (const DuringRaiseCase& test : kDuringRaise) {
    SCOPED_TRACE(test.name);
    Handlers h;
    h.a = h.event.Subscribe([&h] { h.trace.push_back("a"); });
    h.b = h.event.Subscribe([&h, &test] {
      h.trace.push_back("b");
      // exchange returns the old flag and sets it, so the change happens once. Without it, "b adds
      // a handler" would add a second d in the second raise and the final count would be 5, not 4.
      if (!std::exchange(h.changed, true)) test.change(h);
    });
    h.c = h.event.Subscribe([&h] { h.trace.push_back("c"); });
    h.event.Raise();
    EXPECT_EQ(h.trace, test.firstRaise);
    h.trace.clear();
    h.event.Raise();
    EXPECT_EQ(h.trace, test.secondRaise);
    // Comparing the count too shows that removed handlers are really gone from the list, not just
    // passed over.
    EXPECT_EQ(h.event.SubscriberCount(), test.secondRaise.size());
  }
}

// Listens while enabled; a hit destroys its own object and then still reads its own fields.
class Target : public Component {
 public:
  explicit Target(Event<int>& event) : event_(event) {}
  int damage = 0;

 protected:
  void OnEnable() override {
    // The handler holds this, so it must not outlive the component; the kept token lets OnDisable
    // take it off the event.
    token_ = event_.Subscribe([this](int amount) {
      // Destroy leaves the object alive until the sweep, which is why damage can still be written
      // on the next line.
      scene().Destroy(&gameObject());
      damage += amount;
    });
  }
  void OnDisable() override { event_.Unsubscribe(token_); }

 private:
  Event<int>& event_;
  EventToken token_;
};

class EventSceneTest : public test::SceneFixture {};

TEST_F(EventSceneTest, HandlerDestroyingItsObjectKeepsItAliveUntilTheSweep) {
  // Targets keep a reference to this local event, which ends before the fixture's scene does. They
  // are swept by Frame below, while the event still exists.
  Event<int> hit;
  Target* first = scene.CreateObject("First")->AddComponent<Target>(hit);
  Target* second = scene.CreateObject("Second")->AddComponent<Target>(hit);
  int afterTargets = 0;
  hit.Subscribe([&](int amount) { afterTargets += amount; });
  hit.Raise(3);
  // Both pointers are valid only until Frame; they must not be read after it.
  EXPECT_EQ(first->damage, 3);
  EXPECT_EQ(second->damage, 3);
  EXPECT_EQ(afterTargets, 3);
  // Still three: OnDisable has not run for either target.
  EXPECT_EQ(hit.SubscriberCount(), 3u);
  Frame();
  // The sweep disabled both targets and so unsubscribed them. Only the lambda is left, which takes
  // the total from 3 to 5 on the next raise.
  EXPECT_EQ(hit.SubscriberCount(), 1u);
  EXPECT_TRUE(scene.objects().empty());
  hit.Raise(2);
  EXPECT_EQ(afterTargets, 5);
}

}  // namespace
}  // namespace sb
