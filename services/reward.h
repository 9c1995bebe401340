#pragma once
// One day of the daily reward list.
#include <cstdint>
#include <string>

#include "engine/ui_image.h"
#include "engine/json_record.h"

namespace sb {

struct Reward {
  std::string unit;
  int32_t reward = 0;
  Sprite sprite;

  template <class V>
  void VisitFields(V& v) {
    v("unit", unit);
    v("reward", reward);
    v("sprite", sprite.name);
  }
};

}  // namespace sb
