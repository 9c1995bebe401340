/*
 * Checks that a struct which lists its members in VisitFields can be written as JSON text and read
 * back. ToJson writes the members in the order VisitFields names them; FromJson fills a record
 * that already exists and returns a status, with an optional text about the problem. Most tests
 * share Save and start from Filled, whose values differ from the defaults, so a skipped or reset
 * member shows up when records are compared. The failing cases compare with a fresh Filled() to
 * show that a refused text changes nothing.
 */
#include "engine/json_record.h"
#include "engine/math.h"

#include <limits>

#include <gtest/gtest.h>

namespace sb {
namespace {

struct Ball {
  std::string name;
  Color color;

  template <class V>
  void VisitFields(V& v) {
    v("name", name);
    v("color", color);
  }
  bool operator==(const Ball&) const = default;
};

struct Save {
  bool music = true;
  int32_t best = 0;
  uint32_t diamonds = 0;
  float speed = 1.5f;
  double played = 0;
  std::string player = "anon";
  std::vector<uint32_t> scores;
  std::vector<bool> unlocked;
  std::vector<Ball> balls;
  Color tint = Color::White();
  Ball current;

  // One list serves both writing and reading, with the given strings as the JSON keys. A member
  // missing here would be neither written nor read, while operator== would still compare it.
  template <class V>
  void VisitFields(V& v) {
    v("music", music);
    v("best", best);
    v("diamonds", diamonds);
    v("speed", speed);
    v("played", played);
    v("player", player);
    v("scores", scores);
    v("unlocked", unlocked);
    v("balls", balls);
    v("tint", tint);
    v("current", current);
  }
  bool operator==(const Save&) const = default;
};

Save Filled() {
  Save s;
  s.music = false;
  s.best = std::numeric_limits<int32_t>::min();
  // 4294967295 fits neither int32_t nor, exactly, a float, so a detour through either type would
  // change it.
  s.diamonds = std::numeric_limits<uint32_t>::max();
  s.speed = 0.1f;
  s.played = 12345.678901234;
  // A letter outside ASCII, quotes, a backslash and a tab: the last three need escaping in a JSON
  // string.
  s.player = "Zoë \"quoted\" \\ / \t";
  s.scores = {0, 7, 4294967295u};
  s.unlocked = {true, false, true};
  s.balls = {{"red", {1, 0, 0, 1}}, {"glass", {0.25f, 0.5f, 0.75f, 0.3f}}};
  s.tint = {0.2f, 0.4f, 0.6f, 0.8f};
  s.current = {"gold", {1, 0.84f, 0, 1}};
  return s;
}

TEST(JsonRecord, RoundTripKeepsEveryField) {
  const Save original = Filled();
  Save loaded;
  ASSERT_EQ(FromJson(ToJson(original), loaded), JsonReadStatus::Ok);
  EXPECT_EQ(loaded, original);
}

struct Small {
  uint32_t zeta = 3;
  float alpha = 0.1f;
  std::vector<int32_t> list = {1, -2};
  Color tint = Color::Black();

  template <class V>
  void VisitFields(V& v) {
    v("zeta", zeta);
    v("alpha", alpha);
    v("list", list);
    v("tint", tint);
  }
};

TEST(JsonRecord, WritesIndentedMembersInFieldOrderWithShortFloats) {
  // zeta comes before alpha, so sorted keys would fail. 0.1f widened to double would print as
  // 0.10000000149..., so the writer has to pick the short text, and whole floats keep their ".0".
  EXPECT_EQ(ToJson(Small{}),
            "{\n"
            "    \"zeta\": 3,\n"
            "    \"alpha\": 0.1,\n"
            "    \"list\": [\n"
            "        1,\n"
            "        -2\n"
            "    ],\n"
            "    \"tint\": {\n"
            "        \"r\": 0.0,\n"
            "        \"g\": 0.0,\n"
            "        \"b\": 0.0,\n"
            "        \"a\": 1.0\n"
            "    }\n"
            "}");
}

TEST(JsonRecord, UnknownMembersIgnoredAndMissingOnesKeepTheirValue) {
  Save s = Filled();
  Save expected = s;
  expected.best = 42;
  // The nested object gives only a name, so the gold color has to survive: members are merged at
  // depth too, not replaced by a default Ball.
  expected.current.name = "silver";
  const char* text = R"( { "best": 42, "unknown": [1, {"x": 2}],
                           "current": {"name": "silver", "extra": null} } )";
  ASSERT_EQ(FromJson(text, s), JsonReadStatus::Ok);
  EXPECT_EQ(s, expected);
}

// The reverse is refused: kWrongTypes has 3.0 for an integer member.
TEST(JsonRecord, IntegralNumbersAreAcceptedForFloatFields) {
  Save s;
  ASSERT_EQ(FromJson(R"({"speed": 2, "played": -3, "tint": {"r": 1, "g": 0, "b": 0, "a": 1}})", s),
            JsonReadStatus::Ok);
  EXPECT_EQ(s.speed, 2.0f);
  EXPECT_EQ(s.played, -3.0);
  EXPECT_EQ(s.tint, (Color{1, 0, 0, 1}));
}

TEST(JsonRecord, MalformedTextIsParseErrorAndChangesNothing) {
  // Two of these hold a readable "best": 1 before the error, which must not reach the record.
  for (const char* text : {"", "{", R"({"best": 1,})", R"({"best": 1} trailing)", "{'best': 1}", "// c\n{}"}) {
    SCOPED_TRACE(text);
    Save s = Filled();
    std::string problem;
    EXPECT_EQ(FromJson(text, s, &problem), JsonReadStatus::ParseError);
    EXPECT_EQ(s, Filled());
    EXPECT_FALSE(problem.empty());
  }
}

struct WrongTypeCase {
  const char* text;
  const char* culprit;  // named in the problem
};

// All of these are well-formed JSON, so the status is WrongType and not ParseError. The integer
// limits are missed by one: 2147483648 and -2147483649 for int32_t, 4294967296 for uint32_t. 1e39
// is above the largest float, about 3.4e38. A Color needs all four components, unlike a record,
// whose missing members are kept.
const WrongTypeCase kWrongTypes[] = {
    {R"([])", "document"},
    {R"({"music": 1})", "music"},
    {R"({"best": 1.5})", "best"},
    {R"({"best": 3.0})", "best"},
    {R"({"best": "7"})", "best"},
    {R"({"best": 2147483648})", "best"},
    {R"({"best": -2147483649})", "best"},
    {R"({"diamonds": -1})", "diamonds"},
    {R"({"diamonds": 4294967296})", "diamonds"},
    {R"({"speed": 1e39})", "speed"},
    {R"({"speed": "fast"})", "speed"},
    {R"({"played": true})", "played"},
    {R"({"player": null})", "player"},
    {R"({"scores": 3})", "scores"},
    {R"({"scores": [1, -2]})", "scores[1]"},
    {R"({"unlocked": [true, 0]})", "unlocked[1]"},
    {R"({"tint": [1, 1, 1, 1]})", "tint"},
    {R"({"tint": {"r": 1, "g": 1, "b": 1}})", "tint"},
    {R"({"tint": {"r": 1, "g": 1, "b": 1, "a": "x"}})", "tint"},
    {R"({"balls": [{"name": "a"}, {"color": 5}]})", "balls[1].color"},
    {R"({"current": "gold"})", "current"},
    // A good member before the bad one must not be applied either.
    {R"({"best": 5, "player": "bob", "diamonds": -1})", "diamonds"},
};

class JsonRecordWrongType : public testing::TestWithParam<WrongTypeCase> {};

TEST_P(JsonRecordWrongType, LeavesRecordUnchangedAndNamesTheMember) {
  Save s = Filled();
  std::string problem;
  EXPECT_EQ(FromJson(GetParam().text, s, &problem), JsonReadStatus::WrongType);
  EXPECT_EQ(s, Filled());
  // A substring search, so the wording around the member's path is free to change.
  EXPECT_NE(problem.find(GetParam().culprit), std::string::npos) << problem;
}

INSTANTIATE_TEST_SUITE_P(JsonRecord, JsonRecordWrongType, testing::ValuesIn(kWrongTypes));

}  // namespace
}  // namespace sb
