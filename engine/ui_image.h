#pragma once
// An image: a flat colour or a picture tinted by the colour.
#include <string>

#include "engine/component.h"
#include "engine/math.h"

namespace sb {

// A picture by name; the front end knows how to draw each one.
struct Sprite {
  std::string name;
  bool operator==(const Sprite&) const = default;
};

class Image : public Component {
 public:
  Color color = Color::White();
  Sprite sprite;
  bool preserveAspect = false;
  bool raycastTarget = true;
  // Rounded corners in canvas units, for panels and buttons.
  float cornerRadius = 0;
  // When above 0, only a band this wide along the edge is drawn (canvas units): a frame that
  // marks what it surrounds.
  float frameWidth = 0;
};

}  // namespace sb
