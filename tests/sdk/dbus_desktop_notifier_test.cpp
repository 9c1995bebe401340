// The desktop notifier against a private session bus with a stand-in notification service.
#include <gtest/gtest.h>

#include <dbus/dbus.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>

#include "sdk/services/dbus_desktop_notifier.h"
#include "tests/engine/temp_folder.h"

namespace sb {
namespace {

// Restores an environment variable at the end of a scope.
class EnvGuard {
 public:
  // Only the pointer to the name is kept, so it must outlive the guard, as a literal does. The
  // value is copied because a later setenv may invalidate what getenv returned.
  explicit EnvGuard(const char* name) : name_(name) {
    const char* v = std::getenv(name);
    had_ = v != nullptr;
    if (v) old_ = v;
  }
  ~EnvGuard() {
    // A variable that was set but empty is put back empty; one that was not set is removed again.
    if (had_)
      setenv(name_, old_.c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  const char* name_;
  bool had_ = false;
  std::string old_;
};

// Answers one Notify call on the bus, keeping its summary, body and icon.
class NotificationService {
 public:
  explicit NotificationService(const std::string& address) {
    DBusError error;
    dbus_error_init(&error);
    // A private connection belongs to this object, which may therefore close it; a shared one must
    // not be closed by its user.
    bus_ = dbus_connection_open_private(address.c_str(), &error);
    // A connection opened by address has to register with the bus before it can ask for a name.
    // Without queueing, a name already taken is a plain failure. The thread starts only once the
    // name is owned, so Serve never sees a null connection.
    if (bus_ && dbus_bus_register(bus_, &error))
      named_ = dbus_bus_request_name(bus_, "org.freedesktop.Notifications", DBUS_NAME_FLAG_DO_NOT_QUEUE, &error) ==
               DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER;
    dbus_error_free(&error);
    if (named_) thread_ = std::thread([this] { Serve(); });
  }
  ~NotificationService() {
    // The order matters: Serve uses the connection until it ends, so the thread is joined before
    // the connection is closed.
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (bus_) {
      dbus_connection_close(bus_);
      dbus_connection_unref(bus_);
    }
  }
  bool ready() const { return named_; }
  std::string received;  // "app|icon|summary|body|timeout", written before `answered`
  std::atomic<bool> answered{false};

 private:
  void Serve() {
    while (!stop_ && !answered) {
      // Waits at most 50 ms, so a stop request is noticed soon even on a quiet bus.
      dbus_connection_read_write(bus_, 50);
      DBusMessage* call = dbus_connection_pop_message(bus_);
      if (!call) continue;
      // The bus sends messages of its own, such as the signal that a name was acquired; those are
      // dropped.
      if (dbus_message_is_method_call(call, "org.freedesktop.Notifications", "Notify")) {
        // These will point into the message's own memory, so they are copied into received before
        // the message is released.
        const char *app, *icon, *summary, *body;
        dbus_uint32_t replaces;
        DBusMessageIter args;
        dbus_message_iter_init(call, &args);
        dbus_message_iter_get_basic(&args, &app);
        dbus_message_iter_next(&args);
        dbus_message_iter_get_basic(&args, &replaces);
        dbus_message_iter_next(&args);
        dbus_message_iter_get_basic(&args, &icon);
        dbus_message_iter_next(&args);
        dbus_message_iter_get_basic(&args, &summary);
        dbus_message_iter_next(&args);
        dbus_message_iter_get_basic(&args, &body);
        // The signature goes first and stands for the arguments that are not read: actions, hints
        // and timeout.
        received = std::string(dbus_message_get_signature(call)) + "|" + app + "|" + icon + "|" + summary + "|" + body;
        DBusMessage* reply = dbus_message_new_method_return(call);
        dbus_uint32_t id = 7;
        // Notify returns one unsigned 32-bit id, and the caller may be blocked until it comes.
        dbus_message_append_args(reply, DBUS_TYPE_UINT32, &id, DBUS_TYPE_INVALID);
        dbus_connection_send(bus_, reply, nullptr);
        // Sending only queues the reply, and the loop ends after this call, so it has to be pushed
        // out here.
        dbus_connection_flush(bus_);
        dbus_message_unref(reply);
        // Set last: a test that sees answered as true can read received without a lock.
        answered = true;
      }
      dbus_message_unref(call);
    }
  }
  DBusConnection* bus_ = nullptr;
  bool named_ = false;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

class DbusDesktopNotifierTest : public testing::Test {
 protected:
  void SetUp() override {
    // The daemon prints its address, then its pid, and goes on in the background, so pclose does
    // not wait for it to end.
    FILE* out = popen("dbus-daemon --session --fork --print-address=1 --print-pid=1 2>/dev/null", "r");
    if (!out) GTEST_SKIP() << "no dbus-daemon";
    char line[512] = {};
    if (std::fgets(line, sizeof line, out)) address = line;
    if (std::fgets(line, sizeof line, out)) pid = std::atoi(line);
    pclose(out);
    while (!address.empty() && (address.back() == '\n' || address.back() == '\r')) address.pop_back();
    // Skipping here keeps the test body from running, but TearDown still runs.
    if (address.empty() || pid <= 0) GTEST_SKIP() << "dbus-daemon did not start";
  }
  void TearDown() override {
    // A pid of 0 would signal this process's whole group, so a daemon that never started must not
    // reach kill.
    if (pid > 0) kill(pid, SIGTERM);
  }
  std::string address;
  int pid = 0;
  // Both guards are built before SetUp and restore after TearDown, so test bodies may change the
  // variables freely.
  EnvGuard busEnv{"DBUS_SESSION_BUS_ADDRESS"};
  EnvGuard runtimeEnv{"XDG_RUNTIME_DIR"};
};

TEST_F(DbusDesktopNotifierTest, NotifyReachesTheServiceWithTheTitleBodyAndIcon) {
  NotificationService service(address);
  ASSERT_TRUE(service.ready());
  setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
  DbusDesktopNotifier notifier;
  EXPECT_TRUE(notifier.Show("Your friend's are playing", "Make sure they don't beat you..", "dorvexIcon"));
  ASSERT_TRUE(service.answered);
  // The signature reads: app name, replaced id, icon, summary, body, list of actions, map of
  // hints, timeout.
  EXPECT_EQ(service.received, "susssasa{sv}i|Switchback|dorvexIcon|Your friend's are playing|Make sure they don't beat you..");
}

TEST_F(DbusDesktopNotifierTest, ABusWithoutTheServiceOrNoBusAtAllIsNotShown) {
  setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
  DbusDesktopNotifier notifier;
  EXPECT_FALSE(notifier.Show("title", "body", "icon")) << "nobody owns the notification name";
  unsetenv("DBUS_SESSION_BUS_ADDRESS");
  // Without an address libdbus may still find a bus socket in the runtime folder, so both
  // variables have to go.
  unsetenv("XDG_RUNTIME_DIR");
  EXPECT_FALSE(notifier.Show("title", "body", "icon"));
}

// A bus socket that takes connections and never says a word back.
class SilentBus {
 public:
  explicit SilentBus(const std::filesystem::path& socketPath) {
    fd_ = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un at{};
    at.sun_family = AF_UNIX;
    std::snprintf(at.sun_path, sizeof at.sun_path, "%s", socketPath.c_str());
    // Nothing ever accepts: the system completes connections from the backlog, so a client
    // connects and then waits for an answer. The && chain keeps bind and listen away from a failed
    // descriptor.
    listening_ = fd_ >= 0 && bind(fd_, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0 && listen(fd_, 8) == 0;
    address = "unix:path=" + socketPath.string();
  }
  ~SilentBus() {
    if (fd_ >= 0) close(fd_);
  }
  bool listening() const { return listening_; }
  std::string address;

 private:
  int fd_ = -1;
  bool listening_ = false;
};

TEST(DbusDesktopNotifierSilentBusTest, ABusThatNeverAnswersIsNotShownAndDoesNotHoldTheCaller) {
  EnvGuard busEnv{"DBUS_SESSION_BUS_ADDRESS"};
  test::TempFolder temp;
  SilentBus bus(temp / "bus");
  ASSERT_TRUE(bus.listening());
  setenv("DBUS_SESSION_BUS_ADDRESS", bus.address.c_str(), 1);
  // On a thread of its own, so a notifier that waits for good fails this test instead of hanging it.
  auto answer = std::make_shared<std::promise<bool>>();
  std::future<bool> shown = answer->get_future();
  // The thread shares ownership of the promise, so it can still set the value after a timed-out
  // test has returned. It is detached because joining a stuck notifier would hang the test.
  std::thread([answer] { answer->set_value(DbusDesktopNotifier().Show("title", "body", "icon")); }).detach();
  ASSERT_EQ(shown.wait_for(std::chrono::seconds(60)), std::future_status::ready) << "still waiting on a silent bus";
  EXPECT_FALSE(shown.get());
}

}  // namespace
}  // namespace sb
