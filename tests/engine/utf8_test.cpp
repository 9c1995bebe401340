// Text checked before it goes into JSON: what is well-formed UTF-8 passes as it is, and each
// stray byte of anything else becomes one replacement character.
#include <gtest/gtest.h>

#include <string>

#include "engine/utf8.h"

namespace sb::test {
namespace {

struct Text {
  const char* name;
  std::string bytes;
  bool valid;
  std::string repaired;
};

class Utf8Test : public testing::TestWithParam<Text> {};

TEST_P(Utf8Test, IsTakenOrRepaired) {
  EXPECT_EQ(utf8::IsValid(GetParam().bytes), GetParam().valid);
  EXPECT_EQ(utf8::Repaired(GetParam().bytes), GetParam().repaired);
}

const std::string kBad = "\xEF\xBF\xBD";
const Text kTexts[] = {
    {"Ascii", "Ann", true, "Ann"},
    {"Empty", "", true, ""},
    {"ComposedLetter", "Zo\xC3\xAB", true, "Zo\xC3\xAB"},
    {"FourBytes", "\xF0\x9F\x8E\xB2", true, "\xF0\x9F\x8E\xB2"},
    {"Latin1Letter", "Zo\xEB", false, "Zo" + kBad},
    {"Latin1InTheMiddle", "Zo\xEBy", false, "Zo" + kBad + "y"},
    {"LoneContinuation", "a\x80", false, "a" + kBad},
    {"OverlongSlash", "\xC0\xAF", false, kBad + kBad},
    {"Surrogate", "\xED\xA0\x80", false, kBad + kBad + kBad},
    {"PastTheLastCodePoint", "\xF4\x90\x80\x80", false, kBad + kBad + kBad + kBad},
    {"CutShort", "\xE2\x82", false, kBad + kBad},
    {"FF", "\xFF", false, kBad},
};
INSTANTIATE_TEST_SUITE_P(Texts, Utf8Test, testing::ValuesIn(kTexts),
                         [](const testing::TestParamInfo<Text>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace sb::test
