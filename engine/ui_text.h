#pragma once
// A text label: its text, colour (with alpha), size and alignment.
#include <string>

#include "engine/component.h"
#include "engine/math.h"

namespace sb {

enum class TextAnchor { Left, Center, Right };

class Text : public Component {
 public:
  std::string text;
  Color color = Color::White();
  float fontSize = 60;
  TextAnchor alignment = TextAnchor::Center;
  bool raycastTarget = false;
};

}  // namespace sb
