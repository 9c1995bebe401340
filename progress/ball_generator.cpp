#include "progress/ball_generator.h"

#include <string>

#include "engine/random.h"
#include "engine/math.h"

namespace sb {

namespace {
constexpr uint32_t kPriceStep = 300;
}  // namespace

void BallGenerator::DoSomething() {
  for (size_t i = 0; i < ballDatas.size(); ++i) {
    if (i % 2 == 0) price += kPriceStep;
    BallData& entry = *ballDatas[i];
    entry.SetId(std::to_string(i));
    Color color = DistinctColor();
    colors.push_back(color);
    entry.SetColor(color);
    entry.SetPrice(price);
  }
}

Color BallGenerator::DistinctColor() {
  // Starts from the colour of a fresh save record, which is taken, so a real colour is drawn.
  Color c{0, 0, 0, 0};
  while (Used(c)) c = Color{Random::Value(), Random::Value(), Random::Value(), 1};
  return c;
}

bool BallGenerator::Used(const Color& c) const {
  // Exact equality: the engine's colour comparison has a tolerance.
  for (const Color& u : colors)
    if (u.r == c.r && u.g == c.g && u.b == c.b && u.a == c.a) return true;
  return false;
}

}  // namespace sb
