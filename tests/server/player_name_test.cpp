// Names as the board keeps them: one spelling per name (NFC), counted in characters, and nothing
// that hides or turns text around.
#include "server/player_name.h"

#include <gtest/gtest.h>

#include <string>

namespace sb::server {
namespace {

struct NameCase {
  const char* name;
  std::string sent;
  std::string kept;     // empty: refused
  const char* refusal;  // part of the reason when refused
};

class PlayerNameTest : public testing::TestWithParam<NameCase> {};

TEST_P(PlayerNameTest, IsKeptInOneSpellingOrRefusedWithItsReason) {
  PlayerName n = CheckPlayerName(GetParam().sent, 8);
  EXPECT_EQ(n.text, GetParam().kept);
  EXPECT_NE(n.refusal.find(GetParam().refusal), std::string::npos) << n.refusal;
}

const NameCase kNames[] = {
    {"PlainAscii", "ann", "ann", ""},
    {"ComposedStaysComposed", "Zo\u00EB", "Zo\u00EB", ""},
    {"DecomposedIsComposed", "Zoe\u0308", "Zo\u00EB", ""},
    {"HangulJamoAreComposed", "\u1112\u1161\u11AB", "\uD55C", ""},
    {"EightCharactersOfTwoBytesEach", "\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9",
     "\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9", ""},
    {"NineCharactersTheLastDecomposed", std::string(9, 'e') + "\u0301", "", "1 to 8 characters"},
    {"Empty", "", "", "1 to 8 characters"},
    {"NotUtf8", "a\xC3", "", "not UTF-8"},
    {"ASurrogateInUtf8", "a\xED\xA0\x80", "", "not UTF-8"},
    {"Nul", std::string("a\0b", 3), "", "control"},
    {"Newline", "a\nb", "", "control"},
    {"RightToLeftOverride", "ann\u202Egnp", "", "direction"},
    {"ZeroWidthSpace", "an\u200Bn", "", "format"},
    {"LineSeparator", "a\u2028b", "", "control"},
};
INSTANTIATE_TEST_SUITE_P(Names, PlayerNameTest, testing::ValuesIn(kNames),
                         [](const testing::TestParamInfo<NameCase>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace sb::server
