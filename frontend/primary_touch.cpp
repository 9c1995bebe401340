/*
 * Moves the cursor to the finger before both the press and the lift, so each button change is
 * reported at the place it happened; Abandon has no position and just releases.
 */
#include "frontend/primary_touch.h"

namespace sb {

void PrimaryTouch::Down(long id, float x, float y) {
  if (down_) return;
  down_ = true;
  id_ = id;
  input_.OnCursor(x, y, 1, 1);
  input_.OnPrimaryButton(true);
}

void PrimaryTouch::Move(long id, float x, float y) {
  if (down_ && id == id_) input_.OnCursor(x, y, 1, 1);
}

void PrimaryTouch::Up(long id, float x, float y) {
  if (!down_ || id != id_) return;
  down_ = false;
  input_.OnCursor(x, y, 1, 1);
  input_.OnPrimaryButton(false);
}

void PrimaryTouch::Abandon() {
  if (!down_) return;
  down_ = false;
  input_.OnPrimaryButton(false);
}

}  // namespace sb
