// A box's rotated half extents take the rotated unit axes in a short form: it must give what the
// full rotation of (1, 0, 0), (0, 1, 0) and (0, 0, 1) gives, to the bit but for the sign of a zero.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <ostream>
#include <random>
#include <string>

#include "engine/math.h"

namespace sb {
namespace {

// With the sign cleared, 0.0f and -0.0f have the same bytes, so they match. Comparing bytes leaves
// no tolerance: results one unit in the last place apart count as different, while NaNs with equal
// bits match, which == would deny.
bool SameMagnitude(float a, float b) {
  float ma = std::abs(a), mb = std::abs(b);
  return std::memcmp(&ma, &mb, sizeof ma) == 0;
}

struct QuatSource {
  const char* name;
  // Takes the generator by reference, so successive calls go on through one sequence instead of
  // repeating its first quaternion.
  std::function<Quat(std::mt19937&)> make;
};

float Part(std::mt19937& rng) { return std::uniform_real_distribution<float>(-1, 1)(rng); }

const QuatSource kSources[] = {
    {"EulerAngles",
     [](std::mt19937& rng) {
       std::uniform_real_distribution<float> degrees(-720, 720);
       // C++ leaves the order of these three draws to the compiler, so one seed can give different
       // angles elsewhere; the braced lists below draw strictly from left to right.
       return Quat::Euler(degrees(rng), degrees(rng), degrees(rng));
     }},
    {"SpinsAboutOneAxisOfATurnedObject",  // as a diamond spins
     [](std::mt19937& rng) {
       return Quat::Euler(-90, 0, 0) * Quat::Euler(0, 0, std::uniform_real_distribution<float>(0, 360)(rng));
     }},
    {"AnyParts", [](std::mt19937& rng) { return Quat{Part(rng), Part(rng), Part(rng), Part(rng)}; }},
    {"SomePartsZeroOrNegativeZero",
     [](std::mt19937& rng) {
       Quat q{Part(rng), Part(rng), Part(rng), Part(rng)};
       float* parts[] = {&q.x, &q.y, &q.z, &q.w};
       for (float* p : parts)
         if (rng() % 3 == 0) *p = rng() % 2 ? 0.0f : -0.0f;
       return q;
     }},
    {"TinyAndLargeParts",
     [](std::mt19937& rng) {
       // x falls below 2^-126, the smallest normal float, so its square underflows to zero, while
       // y squared stays under 2^120 and still fits a float.
       auto scaled = [&](float e) { return Part(rng) * std::pow(2.0f, e); };
       return Quat{scaled(-130), scaled(60), scaled(-20), scaled(0)};
     }},
};

void PrintTo(const QuatSource& s, std::ostream* os) { *os << s.name; }

class QuatAxesTest : public testing::TestWithParam<QuatSource> {};

TEST_P(QuatAxesTest, ShortFormsRotateTheUnitAxesAsTheFullRotationDoes) {
  std::mt19937 rng(7);
  for (int i = 0; i < 20000; ++i) {
    Quat q = GetParam().make(rng);
    const Vec3 shortForms[] = {q.RotatedX(), q.RotatedY(), q.RotatedZ()};
    const Vec3 full[] = {q * Vec3{1, 0, 0}, q * Vec3{0, 1, 0}, q * Vec3{0, 0, 1}};
    for (int axis = 0; axis < 3; ++axis) {
      const Vec3 &s = shortForms[axis], &f = full[axis];
      // ASSERT rather than EXPECT: the first mismatch ends the test with its quaternion printed,
      // instead of up to 60,000 failures.
      ASSERT_TRUE(SameMagnitude(s.x, f.x) && SameMagnitude(s.y, f.y) && SameMagnitude(s.z, f.z))
          << "axis " << axis << " of (" << q.x << ", " << q.y << ", " << q.z << ", " << q.w << "): (" << s.x << ", "
          << s.y << ", " << s.z << ") against (" << f.x << ", " << f.y << ", " << f.z << ")";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Sources, QuatAxesTest, testing::ValuesIn(kSources),
                         [](const testing::TestParamInfo<QuatSource>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace sb
