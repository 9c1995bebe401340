#include "engine/portable_math.h"

#include <cmath>

namespace sb::portable_math {
namespace {

// pi/2 in three parts, the first two with their low bits zero, so that k times them is exact for
// |k| < 2^20 and the reduction loses nothing for any angle a game turns by.
constexpr double kHalfPi1 = 1.57079632673412561417e+00;
constexpr double kHalfPi2 = 6.07710050630396597660e-11;
constexpr double kHalfPi3 = 2.02226624871116645580e-21;
constexpr double kTwoOverPi = 6.36619772367581382433e-01;

// Minimax polynomials for sin and cos on [-pi/4, pi/4], good to a double's last bit.
constexpr double kS1 = -1.66666666666666324348e-01, kS2 = 8.33333333332248946124e-03,
                 kS3 = -1.98412698298579493134e-04, kS4 = 2.75573137070700676789e-06,
                 kS5 = -2.50507602534068634195e-08, kS6 = 1.58969099521155010221e-10;
constexpr double kC1 = 4.16666666666666019037e-02, kC2 = -1.38888888888741095749e-03,
                 kC3 = 2.48015872894767294178e-05, kC4 = -2.75573143513906633035e-07,
                 kC5 = 2.08757232129817482790e-09, kC6 = -1.13596475577881948265e-11;

double SinNear(double r) {
  if (r == 0) return r;  // keeps the sign of a zero, as sin(-0) = -0
  double z = r * r;
  return r + r * z * (kS1 + z * (kS2 + z * (kS3 + z * (kS4 + z * (kS5 + z * kS6)))));
}

double CosNear(double r) {
  double z = r * r;
  return 1.0 - 0.5 * z + z * z * (kC1 + z * (kC2 + z * (kC3 + z * (kC4 + z * (kC5 + z * kC6)))));
}

// x = quadrant * pi/2 + r with |r| <= pi/4 (a hair more from rounding); returns the quadrant mod 4.
int Reduce(double x, double& r) {
  double k = std::floor(x * kTwoOverPi + 0.5);  // floor is exact in every library
  r = ((x - k * kHalfPi1) - k * kHalfPi2) - k * kHalfPi3;
  double quarter = k - 4.0 * std::floor(k * 0.25);
  return static_cast<int>(quarter);
}

// sin(x + quadrant * pi/2).
double SinQuadrant(double r, int quadrant) {
  switch (quadrant) {
    case 0: return SinNear(r);
    case 1: return CosNear(r);
    case 2: return -SinNear(r);
    default: return -CosNear(r);
  }
}

}  // namespace

float Sin(float x) {
  if (!std::isfinite(x)) return x - x;  // NaN, as the C library gives
  double r = 0;
  int quadrant = Reduce(x, r);
  return static_cast<float>(SinQuadrant(r, quadrant));
}

float Cos(float x) {
  if (!std::isfinite(x)) return x - x;
  double r = 0;
  int quadrant = Reduce(x, r);
  return static_cast<float>(SinQuadrant(r, (quadrant + 1) & 3));
}

float Atan(float x) {
  if (std::isnan(x)) return x;
  double t = x;
  // Past 1, atan t = pi/2 - atan(1/t) (with t's sign). Two halvings of the angle (atan t =
  // 2 atan(t / (1 + sqrt(1 + t^2)))) then bring |t| under 0.2, where 14 terms of the series are
  // good to a double's last bits.
  bool inverted = std::fabs(t) > 1.0;
  if (inverted) t = 1.0 / t;
  for (int i = 0; i < 2; ++i) t = t / (1.0 + std::sqrt(1.0 + t * t));
  double z = t * t, sum = 0;
  for (int n = 13; n >= 0; --n) sum = sum * -z + 1.0 / (2 * n + 1);  // smallest terms first
  double angle = 4.0 * t * sum;
  if (inverted) angle = std::copysign(kHalfPi1 + kHalfPi2, t) - angle;
  return static_cast<float>(angle);
}

}  // namespace sb::portable_math
