#pragma once
// Vector, quaternion, colour and matrix types of the engine. The world is left-handed:
// x right, y up, z forward; Euler angles are degrees applied z, then x, then y.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/portable_math.h"

namespace sb {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kDegToRad = kPi / 180.0f;
constexpr float kRadToDeg = 180.0f / kPi;

struct Vec2 {
  float x = 0, y = 0;
  constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
  constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
  constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
  // Exact comparison, unlike the tolerant equality of Vec3 and Color.
  constexpr bool operator==(const Vec2&) const = default;
};

// Because equality has a tolerance, it does not chain: of three points spaced 0.000008 apart on a
// line, neighbours compare equal but the two ends do not.
struct Vec3 {
  float x = 0, y = 0, z = 0;

  constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vec3 operator-() const { return {-x, -y, -z}; }
  constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
  constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
  Vec3& operator+=(Vec3 o) { x += o.x; y += o.y; z += o.z; return *this; }
  Vec3& operator-=(Vec3 o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
  Vec3& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }

  // Equality within the engine's tolerance: squared distance below 1e-10, as engines compare vectors.
  bool operator==(Vec3 o) const { return SqrMagnitude(*this - o) < 1e-10f; }

  static constexpr float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
  // Swapping the operands flips the sign. Right crossed with Up gives Forward: (1,0,0) and (0,1,0)
  // yield (0,0,1).
  static constexpr Vec3 Cross(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  }
  static constexpr Vec3 Scale(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
  static constexpr float SqrMagnitude(Vec3 a) { return Dot(a, a); }
  static float Magnitude(Vec3 a) { return std::sqrt(Dot(a, a)); }
  static Vec3 Normalize(Vec3 a) {
    float m = Magnitude(a);
    // The result has unit length or is zero; a length of 1e-5 or less, or NaN, takes the zero
    // branch instead of being divided by.
    return m > 1e-5f ? a / m : Vec3{};
  }
  // Interpolation with the parameter clamped to 0..1.
  static Vec3 Lerp(Vec3 a, Vec3 b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
  }

  static constexpr Vec3 Zero() { return {0, 0, 0}; }
  static constexpr Vec3 One() { return {1, 1, 1}; }
  static constexpr Vec3 Up() { return {0, 1, 0}; }
  static constexpr Vec3 Down() { return {0, -1, 0}; }
  static constexpr Vec3 Left() { return {-1, 0, 0}; }
  static constexpr Vec3 Right() { return {1, 0, 0}; }
  static constexpr Vec3 Forward() { return {0, 0, 1}; }
};

inline constexpr Vec3 operator*(float s, Vec3 v) { return v * s; }

struct Quat {
  float x = 0, y = 0, z = 0, w = 1;

  static constexpr Quat Identity() { return {0, 0, 0, 1}; }

  constexpr Quat operator*(Quat o) const {
    return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y - x * o.z + y * o.w + z * o.x,
            w * o.z + x * o.y - y * o.x + z * o.w, w * o.w - x * o.x - y * o.y - z * o.z};
  }
  // Rotates a vector.
  constexpr Vec3 operator*(Vec3 v) const {
    Vec3 u{x, y, z};
    Vec3 t = Vec3::Cross(u, v) * 2.0f;
    return v + t * w + Vec3::Cross(u, t);
  }
  // The unit axes rotated: what the rotation above gives for (1, 0, 0), (0, 1, 0) and (0, 0, 1),
  // to the bit but for the sign of a zero, without the products it finds to be zero or one. For a
  // quaternion of finite parts only (one of infinities is rotated as any vector is).
  constexpr Vec3 RotatedX() const {
    float ty = z * 2.0f, tz = -y * 2.0f;
    return {1 + (y * tz - z * ty), ty * w - x * tz, tz * w + x * ty};
  }
  constexpr Vec3 RotatedY() const {
    float tx = -z * 2.0f, tz = x * 2.0f;
    return {tx * w + y * tz, 1 + (z * tx - x * tz), tz * w - y * tx};
  }
  constexpr Vec3 RotatedZ() const {
    float tx = y * 2.0f, ty = -x * 2.0f;
    return {tx * w - z * ty, ty * w + z * tx, 1 + (x * ty - y * tx)};
  }
  constexpr Quat Inverse() const { return {-x, -y, -z, w}; }

  static Quat AngleAxis(float degrees, Vec3 axis) {
    Vec3 n = Vec3::Normalize(axis);
    float h = degrees * kDegToRad * 0.5f;
    // Our own sine and cosine: the C libraries of the desktop and the browser round some differently.
    float s = portable_math::Sin(h);
    return {n.x * s, n.y * s, n.z * s, portable_math::Cos(h)};
  }
  // Degrees about z, then x, then y (each about the fixed world axes, i.e. y * x * z).
  static Quat Euler(float ex, float ey, float ez) {
    return AngleAxis(ey, Vec3::Up()) * AngleAxis(ex, Vec3::Right()) * AngleAxis(ez, Vec3::Forward());
  }
  static Quat Euler(Vec3 e) { return Euler(e.x, e.y, e.z); }
  Quat Normalized() const {
    float m = std::sqrt(x * x + y * y + z * z + w * w);
    return m > 0 ? Quat{x / m, y / m, z / m, w / m} : Identity();
  }
};

struct Color {
  float r = 0, g = 0, b = 0, a = 0;

  // 8-bit components converted to floats (byte / 255).
  static constexpr Color FromBytes(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
  }
  // Equality within the engine's tolerance, as engines compare colours.
  bool operator==(const Color& o) const {
    float dr = r - o.r, dg = g - o.g, db = b - o.b, da = a - o.a;
    return dr * dr + dg * dg + db * db + da * da < 1e-10f;
  }
  static Color Lerp(Color a, Color b, float t) {
    // Clamped like Vec3::Lerp, and alpha is blended too: t of 1.5 gives b.
    t = std::clamp(t, 0.0f, 1.0f);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
  }
  static constexpr Color White() { return {1, 1, 1, 1}; }
  static constexpr Color Black() { return {0, 0, 0, 1}; }
};

// Column-major 4x4 matrix, as OpenGL reads it: m[column * 4 + row].
struct Mat4 {
  // Starts as the identity; the builders below rely on this and write only the entries they
  // change.
  float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

  float& at(int row, int col) { return m[col * 4 + row]; }
  float at(int row, int col) const { return m[col * 4 + row]; }

  Mat4 operator*(const Mat4& o) const {
    Mat4 r;
    for (int c = 0; c < 4; ++c)
      for (int rr = 0; rr < 4; ++rr) {
        float s = 0;
        // Row of this matrix times column of o, so the product applies o to a point first.
        for (int k = 0; k < 4; ++k) s += at(rr, k) * o.at(k, c);
        r.at(rr, c) = s;
      }
    return r;
  }
  Vec3 TransformPoint(Vec3 p) const {
    float x = at(0, 0) * p.x + at(0, 1) * p.y + at(0, 2) * p.z + at(0, 3);
    float y = at(1, 0) * p.x + at(1, 1) * p.y + at(1, 2) * p.z + at(1, 3);
    float z = at(2, 0) * p.x + at(2, 1) * p.y + at(2, 2) * p.z + at(2, 3);
    float w = at(3, 0) * p.x + at(3, 1) * p.y + at(3, 2) * p.z + at(3, 3);
    // Divides only when a projection has changed w: (4,2,6) with w of 2 becomes (2,1,3). A w of 0
    // is returned undivided.
    return w != 0 && w != 1 ? Vec3{x / w, y / w, z / w} : Vec3{x, y, z};
  }
  Vec3 TransformVector(Vec3 v) const {
    // Leaves out column 3, so translation does not affect directions.
    return {at(0, 0) * v.x + at(0, 1) * v.y + at(0, 2) * v.z, at(1, 0) * v.x + at(1, 1) * v.y + at(1, 2) * v.z,
            at(2, 0) * v.x + at(2, 1) * v.y + at(2, 2) * v.z};
  }

  static Mat4 Identity() { return {}; }
  static Mat4 Translation(Vec3 t) {
    Mat4 r;
    r.at(0, 3) = t.x; r.at(1, 3) = t.y; r.at(2, 3) = t.z;
    return r;
  }
  static Mat4 Scale(Vec3 s) {
    Mat4 r;
    r.at(0, 0) = s.x; r.at(1, 1) = s.y; r.at(2, 2) = s.z;
    return r;
  }
  static Mat4 Rotation(Quat q) {
    Mat4 r;
    // The columns of a rotation matrix are the turned x, y and z axes.
    Vec3 cx = q * Vec3{1, 0, 0}, cy = q * Vec3{0, 1, 0}, cz = q * Vec3{0, 0, 1};
    r.at(0, 0) = cx.x; r.at(1, 0) = cx.y; r.at(2, 0) = cx.z;
    r.at(0, 1) = cy.x; r.at(1, 1) = cy.y; r.at(2, 1) = cy.z;
    r.at(0, 2) = cz.x; r.at(1, 2) = cz.y; r.at(2, 2) = cz.z;
    return r;
  }
  // Scale acts first and translation last: with scale 2, no rotation and t = (5,0,0), the point
  // (1,0,0) lands at (7,0,0).
  static Mat4 TRS(Vec3 t, Quat q, Vec3 s) { return Translation(t) * Rotation(q) * Scale(s); }
};

}  // namespace sb
