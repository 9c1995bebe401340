#pragma once
// JSON for plain records. A record lists its fields once, in one member template that serves both
// reading and writing:
//   template <class V> void VisitFields(V& v) { v("score", score); v("balls", balls); }
// Field types: bool, int32_t, uint32_t, float, double, std::string, sb::Color, std::vector of those,
// and nested records. Reading never throws and leaves the record unchanged unless it all fits.
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/math.h"

namespace sb {

enum class JsonReadStatus { Ok, ParseError, WrongType };

// Colours are written as {"r": .., "g": .., "b": .., "a": ..}; reading needs all four numbers.
template <class V>
void VisitFields(V& v, Color& c) {
  v("r", c.r);
  v("g", c.g);
  v("b", c.b);
  v("a", c.a);
}

namespace json_detail {

struct FieldProbe {
  template <class F>
  void operator()(std::string_view, F&) {}
};

template <class T>
concept MemberRecord = requires(T& t, FieldProbe& p) { t.VisitFields(p); };
template <class T>
concept FreeRecord = requires(T& t, FieldProbe& p) { VisitFields(p, t); };
template <class T>
concept Record = MemberRecord<T> || FreeRecord<T>;

template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};

template <class T, class V>
void Visit(T& record, V& visitor) {
  if constexpr (MemberRecord<T>)
    record.VisitFields(visitor);
  else
    VisitFields(visitor, record);
}

// Scalars, checked for JSON type and range; false leaves the output untouched.
bool ReadBool(const nlohmann::json& j, bool& out);
bool ReadInt32(const nlohmann::json& j, int32_t& out);
bool ReadUInt32(const nlohmann::json& j, uint32_t& out);
bool ReadFloat(const nlohmann::json& j, float& out);
bool ReadDouble(const nlohmann::json& j, double& out);
bool ReadString(const nlohmann::json& j, std::string& out);
bool IsColor(const nlohmann::json& j);
// The shortest decimal that reads back as the same float, so 0.1f is written "0.1".
double FloatForJson(float value);

// Where reading failed ("balls[2]") and what was expected there.
struct ReadContext {
  std::string path;
  std::string expected;

  bool Fail(const char* what) {
    expected = what;
    return false;
  }
  std::string Describe() const;
};

template <class T>
bool ReadValue(const nlohmann::json& j, T& out, ReadContext& ctx);

class FieldReader {
 public:
  FieldReader(const nlohmann::json& object, ReadContext& ctx) : object_(object), ctx_(ctx) {}
  bool Ok() const { return ok_; }

  template <class F>
  void operator()(std::string_view name, F& field) {
    if (!ok_) return;
    auto it = object_.find(name);
    if (it == object_.end()) return;  // a missing member keeps the field's current value
    size_t mark = ctx_.path.size();
    if (mark) ctx_.path += '.';
    ctx_.path += name;
    ok_ = ReadValue(*it, field, ctx_);
    if (ok_) ctx_.path.resize(mark);  // on failure the path names the culprit
  }

 private:
  const nlohmann::json& object_;
  ReadContext& ctx_;
  bool ok_ = true;
};

template <class T>
bool ReadRecord(const nlohmann::json& j, T& out, ReadContext& ctx) {
  if (!j.is_object()) return ctx.Fail("an object");
  FieldReader reader(j, ctx);
  Visit(out, reader);
  return reader.Ok();
}

template <class E, class A>
bool ReadArray(const nlohmann::json& j, std::vector<E, A>& out, ReadContext& ctx) {
  if (!j.is_array()) return ctx.Fail("an array");
  std::vector<E, A> items;
  items.reserve(j.size());
  for (size_t i = 0; i < j.size(); ++i) {
    size_t mark = ctx.path.size();
    ctx.path += "[" + std::to_string(i) + "]";
    E item{};
    if (!ReadValue(j[i], item, ctx)) return false;
    ctx.path.resize(mark);
    items.push_back(std::move(item));
  }
  out = std::move(items);
  return true;
}

template <class T>
bool ReadValue(const nlohmann::json& j, T& out, ReadContext& ctx) {
  if constexpr (std::is_same_v<T, bool>) {
    return ReadBool(j, out) || ctx.Fail("true or false");
  } else if constexpr (std::is_same_v<T, int32_t>) {
    return ReadInt32(j, out) || ctx.Fail("a 32-bit integer");
  } else if constexpr (std::is_same_v<T, uint32_t>) {
    return ReadUInt32(j, out) || ctx.Fail("an unsigned 32-bit integer");
  } else if constexpr (std::is_same_v<T, float>) {
    return ReadFloat(j, out) || ctx.Fail("a number in float range");
  } else if constexpr (std::is_same_v<T, double>) {
    return ReadDouble(j, out) || ctx.Fail("a number");
  } else if constexpr (std::is_same_v<T, std::string>) {
    return ReadString(j, out) || ctx.Fail("a string");
  } else if constexpr (IsVector<T>::value) {
    return ReadArray(j, out, ctx);
  } else if constexpr (std::is_same_v<T, Color>) {
    return (IsColor(j) || ctx.Fail("a colour of four numbers r, g, b, a")) && ReadRecord(j, out, ctx);
  } else {
    static_assert(Record<T>, "unsupported JSON field type");
    return ReadRecord(j, out, ctx);
  }
}

template <class T>
nlohmann::ordered_json WriteValue(const T& value);

class FieldWriter {
 public:
  explicit FieldWriter(nlohmann::ordered_json& object) : object_(object) {}

  template <class F>
  void operator()(std::string_view name, const F& field) {
    object_[std::string(name)] = WriteValue(field);
  }

 private:
  nlohmann::ordered_json& object_;
};

template <class T>
nlohmann::ordered_json WriteValue(const T& value) {
  if constexpr (std::is_same_v<T, float>) {
    return FloatForJson(value);
  } else if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, int32_t> || std::is_same_v<T, uint32_t> ||
                       std::is_same_v<T, double> || std::is_same_v<T, std::string>) {
    return value;
  } else if constexpr (IsVector<T>::value) {
    auto array = nlohmann::ordered_json::array();
    for (const auto& item : value) array.push_back(WriteValue<typename T::value_type>(item));
    return array;
  } else {
    static_assert(Record<T>, "unsupported JSON field type");
    auto object = nlohmann::ordered_json::object();
    FieldWriter writer(object);
    // One VisitFields serves both directions; the writer only reads the fields it is handed.
    Visit(const_cast<T&>(value), writer);
    return object;
  }
}

}  // namespace json_detail

// Indented with 4 spaces, members in field order.
template <class T>
std::string ToJson(const T& record) {
  static_assert(json_detail::Record<T>, "ToJson takes a record with VisitFields");
  return json_detail::WriteValue(record).dump(4, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

// Unknown members are ignored and missing ones keep the field's value. Unless the result is Ok the
// record is unchanged; `problem`, when given, says what was wrong.
template <class T>
JsonReadStatus FromJson(std::string_view text, T& record, std::string* problem = nullptr) {
  static_assert(json_detail::Record<T>, "FromJson takes a record with VisitFields");
  auto document = nlohmann::json::parse(text, nullptr, false);
  if (document.is_discarded()) {
    if (problem) *problem = "not valid JSON";
    return JsonReadStatus::ParseError;
  }
  T copy = record;
  json_detail::ReadContext ctx;
  if (!json_detail::ReadValue(document, copy, ctx)) {
    if (problem) *problem = ctx.Describe();
    return JsonReadStatus::WrongType;
  }
  record = std::move(copy);
  return JsonReadStatus::Ok;
}

}  // namespace sb
