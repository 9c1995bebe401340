#include "engine/ui_button.h"

namespace sb {

void ButtonClickedEvent::Invoke() {
  // Copies, so an action may add or remove actions of this very button.
  auto persistent = persistent_;
  auto runtime = runtime_;
  for (auto& a : persistent) a();
  for (auto& a : runtime) a();
}

void Button::Click() {
  if (interactable && isActiveAndEnabled()) onClick.Invoke();
}

}  // namespace sb
