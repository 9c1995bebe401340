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
  // A solid plate behind the lines, fitted to them (alpha 0: none), so the text reads over
  // whatever lies beneath, every path colour included.
  Color backing{0, 0, 0, 0};
  // When set, the label's own alpha (a pulse, say) is drawn as a ring of this colour around the
  // backing, or around the label's rectangle when it has none, and the letters stay opaque: text
  // that fades reads as switched off.
  Color alphaRing{0, 0, 0, 0};
};

}  // namespace sb
