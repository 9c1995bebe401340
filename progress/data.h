#pragma once
// The saved record: what outlives a run.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/math.h"
#include "engine/json_record.h"

namespace sb {

struct Data {
  uint32_t diamonds = 0;
  uint32_t score = 0;  // carried in the file and written back as read; nothing sets it
  std::vector<std::string> balls;
  Color color{0, 0, 0, 0};

  template <class V>
  void VisitFields(V& v) {
    v("diamonds", diamonds);
    v("score", score);
    v("balls", balls);
    v("color", color);
  }
};

}  // namespace sb
