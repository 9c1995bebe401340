/*
 * Shows a notification through the browser where permission is granted, else passes title and body
 * to UiManger as one message; Show returns false only when there is no UiManger either.
 */
#include "frontend/web/browser_notifier.h"

#include <emscripten.h>

#include "ui/ui_manger.h"

namespace sb {
namespace {

// A missing permission and a throwing constructor both give 0, so Show falls back the same way.
EM_JS(int, ShowSystemNotification, (const char* title, const char* body), {
  if (typeof Notification === 'undefined' || Notification.permission !== 'granted') return 0;
  try {
    new Notification(UTF8ToString(title), { body: UTF8ToString(body), icon: 'icon-192.png' });
    return 1;
  } catch (err) {
    return 0;  // some phones allow notifications only from a service worker
  }
});

}  // namespace

bool BrowserNotifier::Show(const std::string& title, const std::string& body, const std::string&) {
  if (ShowSystemNotification(title.c_str(), body.c_str())) return true;
  UiManger* ui = UiManger::Instance();
  if (!ui) return false;
  ui->ShowError(title + "\n" + body);
  return true;
}

}  // namespace sb
