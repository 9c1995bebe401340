#include "sdk/services/dbus_desktop_notifier.h"

#include <dbus/dbus.h>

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
  bool sent = false;
  if (dbus_bus_register(bus, &error)) {
    DBusMessage* message = dbus_message_new_method_call("org.freedesktop.Notifications", "/org/freedesktop/Notifications",
                                                        "org.freedesktop.Notifications", "Notify");
    if (message && AppendNotify(message, title, body, icon)) {
      // Waits at most a second for the service's answer, so a missing service reads as "not shown".
      DBusMessage* reply = dbus_connection_send_with_reply_and_block(bus, message, 1000, &error);
      sent = reply != nullptr;
      if (reply) dbus_message_unref(reply);
    }
    if (message) dbus_message_unref(message);
  }
  dbus_error_free(&error);
  dbus_connection_close(bus);
  dbus_connection_unref(bus);
  return sent;
}

}  // namespace sb
