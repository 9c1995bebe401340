#pragma once
// A text label: its text, colour (with alpha), size and alignment.
#include <string>

#include <algorithm>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/screen.h"

namespace sb {

enum class TextAnchor { Left, Center, Right };

class Text : public Component {
 public:
  // The smallest text drawn, in CSS pixels (a window's pixel counts as one): a size that comes
  // out smaller on a small or squat screen is raised to it where the text is drawn, so every
  // label stays readable; the layout leaves each label room to grow so far.
  static constexpr float kMinCssPixels = 12;
  // The pixel height text of `px` pixels is drawn at.
  static float LegiblePixels(float px) { return std::max(px, kMinCssPixels * Screen::PixelRatio()); }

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
