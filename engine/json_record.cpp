/*
 * Checks and converts single JSON values for the record templates, and picks the number text used
 * for floats. Each reader tests type and range before assigning, so a false result leaves the
 * output as it was. ReadValue then adds what was expected to a ReadContext, which Describe turns
 * into a message.
 */
#include "engine/json_record.h"

#include <cfloat>
#include <cstdio>
#include <cstdlib>
#include <cmath>
#include <limits>

namespace sb::json_detail {

bool ReadBool(const nlohmann::json& j, bool& out) {
  if (!j.is_boolean()) return false;
  out = j.get<bool>();
  return true;
}

namespace {

// Any JSON integer, signed or not, within [lo, hi].
bool ReadIntegerIn(const nlohmann::json& j, int64_t lo, int64_t hi, int64_t& out) {
  // Tested first because is_number_integer is also true for unsigned values, and one above the
  // int64 range would wrap if read as signed. lo needs no check, as both callers pass 0 or less.
  if (j.is_number_unsigned()) {
    uint64_t u = j.get<uint64_t>();
    if (u > static_cast<uint64_t>(hi)) return false;
    out = static_cast<int64_t>(u);
    return true;
  }
  if (!j.is_number_integer()) return false;
  int64_t s = j.get<int64_t>();
  if (s < lo || s > hi) return false;
  out = s;
  return true;
}

}  // namespace

bool ReadInt32(const nlohmann::json& j, int32_t& out) {
  int64_t v;
  if (!ReadIntegerIn(j, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(), v)) return false;
  out = static_cast<int32_t>(v);
  return true;
}

bool ReadUInt32(const nlohmann::json& j, uint32_t& out) {
  int64_t v;
  if (!ReadIntegerIn(j, 0, std::numeric_limits<uint32_t>::max(), v)) return false;
  out = static_cast<uint32_t>(v);
  return true;
}

bool ReadFloat(const nlohmann::json& j, float& out) {
  if (!j.is_number()) return false;
  double d = j.get<double>();
  // Converting a double beyond float range is undefined, so 1e39 is refused before the cast.
  if (std::fabs(d) > FLT_MAX) return false;
  out = static_cast<float>(d);
  return true;
}

bool ReadDouble(const nlohmann::json& j, double& out) {
  if (!j.is_number()) return false;
  out = j.get<double>();
  return true;
}

bool ReadString(const nlohmann::json& j, std::string& out) {
  if (!j.is_string()) return false;
  out = j.get<std::string>();
  return true;
}

// FieldReader lets missing members pass, so ReadValue calls this first to insist on all four
// channels.
bool IsColor(const nlohmann::json& j) {
  if (!j.is_object()) return false;
  for (const char* channel : {"r", "g", "b", "a"}) {
    auto it = j.find(channel);
    if (it == j.end() || !it->is_number()) return false;
  }
  return true;
}

// Widening 0.1f directly would give 0.10000000149011612; here one digit, "0.1", already reads back
// as the same float, so the double 0.1 is returned.
double FloatForJson(float value) {
  if (!std::isfinite(value)) return value;
  // The fewest digits that read back as the same float (the web build's libc++ has no float to_chars).
  char text[32];
  for (int digits = 1; digits <= FLT_DECIMAL_DIG; ++digits) {
    std::snprintf(text, sizeof text, "%.*g", digits, static_cast<double>(value));
    if (std::strtof(text, nullptr) == value) break;
  }
  return std::strtod(text, nullptr);
}

std::string ReadContext::Describe() const {
  // An empty path means the top-level value itself was wrong, such as an array in place of a
  // record.
  if (path.empty()) return "the document should be " + expected;
  return "member '" + path + "' should be " + expected;
}

}  // namespace sb::json_detail
