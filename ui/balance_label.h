#pragma once
// Shows the saved diamond balance as "Diamonds : " and the number, kept current while its panel
// is open (a purchase or a video reward changes it under the player's eyes).
#include <cstdint>

#include "engine/component.h"
#include "engine/ui_text.h"

namespace sb {

class BalanceLabel : public Component {
 protected:
  void OnEnable() override;
  void Update() override;

 private:
  void Show(uint32_t balance);
  Text* text_ = nullptr;
  int64_t shown_ = -1;
};

}  // namespace sb
