#include "sdk/services/dbus_desktop_notifier.h"

#include <dbus/dbus.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/file_system.h"

namespace sb {

namespace {

// Only an existing bus: dbus_bus_get would autolaunch a daemon on an X display without one.
std::string SessionBusAddress() {
  if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address) return address;
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
    std::string socket = std::string(runtime) + "/bus";
    if (files::Exists(socket)) return "unix:path=" + socket;
  }
  return "";
}

bool AppendNotify(DBusMessage* message, const std::string& title, const std::string& body, const std::string& icon) {
  const char* app = "Switchback";
  const char* iconText = icon.c_str();
  const char* summary = title.c_str();
  const char* text = body.c_str();
  dbus_uint32_t replaces = 0;
  dbus_int32_t timeout = -1;
  DBusMessageIter args, array;
  dbus_message_iter_init_append(message, &args);
  bool ok = dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &app) &&
            dbus_message_iter_append_basic(&args, DBUS_TYPE_UINT32, &replaces) &&
            dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &iconText) &&
            dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &summary) &&
            dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &text);
  ok = ok && dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, "s", &array) && dbus_message_iter_close_container(&args, &array);
  ok = ok && dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, "{sv}", &array) && dbus_message_iter_close_container(&args, &array);
  return ok && dbus_message_iter_append_basic(&args, DBUS_TYPE_INT32, &timeout);
}

// Each step with the bus (signing in, saying hello, the Notify call) gets this long at most.
constexpr int kStepLimitMs = 1000;

// libdbus signs in inside its first blocking call and waits for the bus without a limit there; a
// bus that accepts and never answers would hold the caller for good. Driving it here keeps a limit.
bool SignIn(DBusConnection* bus) {
  using Clock = std::chrono::steady_clock;
  Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(kStepLimitMs);
  while (!dbus_connection_get_is_authenticated(bus)) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0 || !dbus_connection_get_is_connected(bus)) return false;
    dbus_connection_read_write(bus, static_cast<int>(left));
  }
  return true;
}

// The bus's Hello, which dbus_bus_register would send with a 25-second limit.
bool SayHello(DBusConnection* bus, DBusError* error) {
  DBusMessage* hello = dbus_message_new_method_call(DBUS_SERVICE_DBUS, DBUS_PATH_DBUS, DBUS_INTERFACE_DBUS, "Hello");
  if (!hello) return false;
  DBusMessage* reply = dbus_connection_send_with_reply_and_block(bus, hello, kStepLimitMs, error);
  dbus_message_unref(hello);
  if (reply) dbus_message_unref(reply);
  return reply != nullptr;
}

bool SendNotify(DBusConnection* bus, const std::string& title, const std::string& body, const std::string& icon, DBusError* error) {
  DBusMessage* message = dbus_message_new_method_call("org.freedesktop.Notifications", "/org/freedesktop/Notifications",
                                                      "org.freedesktop.Notifications", "Notify");
  if (!message) return false;
  bool sent = false;
  if (AppendNotify(message, title, body, icon)) {
    // A missing service answers at once with an error; a stuck one reads as "not shown" at the limit.
    DBusMessage* reply = dbus_connection_send_with_reply_and_block(bus, message, kStepLimitMs, error);
    sent = reply != nullptr;
    if (reply) dbus_message_unref(reply);
  }
  dbus_message_unref(message);
  return sent;
}

}  // namespace

bool DbusDesktopNotifier::Show(const std::string& title, const std::string& body, const std::string& icon) {
  std::string address = SessionBusAddress();
  if (address.empty()) return false;
  DBusError error;
  dbus_error_init(&error);
  DBusConnection* bus = dbus_connection_open_private(address.c_str(), &error);
  if (!bus) {
    dbus_error_free(&error);
    return false;
  }
  bool sent = SignIn(bus) && SayHello(bus, &error) && SendNotify(bus, title, body, icon, &error);
  dbus_error_free(&error);
  dbus_connection_close(bus);
  dbus_connection_unref(bus);
  return sent;
}

}  // namespace sb
