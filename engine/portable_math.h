#pragma once
// The transcendental functions whose results reach a run, written once in plain IEEE double
// arithmetic so that every build (the desktop's C library, the browser's) gives the same bits: a
// re-play on the server must match what the page played. Each float function works in double and
// rounds once, so it is correctly rounded but for inputs within about 2^-29 of a float's half-way
// point. Square roots need nothing of this: IEEE rounds std::sqrt correctly everywhere.
namespace sb::portable_math {

float Sin(float x);
float Cos(float x);
float Atan(float x);

}  // namespace sb::portable_math
