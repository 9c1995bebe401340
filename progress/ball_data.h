/*
 * Carries a catalogue record from the JSON reader, which fills it through VisitFields, to the shop
 * code that sorts and displays it; BallDataPtr lets several lists and a shop entry share the same
 * record.
 */
#pragma once
// One purchasable ball of the catalogue: price, colour, id and picture.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/math.h"
#include "engine/ui_image.h"
#include "engine/json_record.h"

namespace sb {

class BallData {
 public:
  uint32_t cost = 0;
  // Qualified because the member function Color() hides the type's name inside the class; Sprite
  // needs the same.
  sb::Color color{0, 0, 0, 0};
  std::string id;
  sb::Sprite sprite;

  uint32_t Cost() const { return cost; }
  sb::Color Color() const { return color; }
  const std::string& Id() const { return id; }
  const sb::Sprite& Sprite() const { return sprite; }
  void SetId(std::string _id) { id = std::move(_id); }
  void SetColor(sb::Color _color) { color = _color; }
  void SetPrice(uint32_t p) { cost = p; }

  template <class V>
  void VisitFields(V& v) {
    v("cost", cost);
    v("color", color);
    v("id", id);
    // Only the sprite's name is visited, not the Sprite as a whole.
    v("sprite", sprite.name);
  }
};

using BallDataPtr = std::shared_ptr<BallData>;

}  // namespace sb
