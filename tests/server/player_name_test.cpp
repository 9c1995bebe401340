// Names as the board keeps them: one spelling per name (NFC), counted in characters, drawn by the
// game's font as written, and nothing that hides, pads or turns text around.
#include "server/player_name.h"

#include <gtest/gtest.h>

#include <string>

namespace sb::server {
namespace {

struct NameCase {
  const char* name;
  // A std::string rather than a C string, so that a case can carry a NUL byte: "a\0b" with length
  // 3 arrives whole instead of ending at "a".
  std::string sent;
  std::string kept;     // empty: refused
  // Cases that are kept leave this empty. An empty string is found at position 0 of whatever text,
  // so they put no demand on the refusal.
  const char* refusal;  // part of the reason when refused
};

class PlayerNameTest : public testing::TestWithParam<NameCase> {};

TEST_P(PlayerNameTest, IsKeptInOneSpellingOrRefusedWithItsReason) {
  PlayerName n = CheckPlayerName(GetParam().sent, 8);
  // One comparison serves both outcomes, since a refused name must also come back with empty text.
  EXPECT_EQ(n.text, GetParam().kept);
  EXPECT_NE(n.refusal.find(GetParam().refusal), std::string::npos) << n.refusal;
}

// The limit is 8 characters after composing. Eight é take 16 bytes and pass, while nine e and
// U+0301 are ten code points that compose to nine and fail. Marks count even when composed into
// their letter: é with two more U+0301 is refused as three marks. The font is asked about the
// composed form, so the three jamo are reported as the one syllable U+D55C, and e with U+0301
// passes as é.
const NameCase kNames[] = {
    {"PlainAscii", "ann", "ann", ""},
    {"ComposedStaysComposed", "Zo\u00EB", "Zo\u00EB", ""},
    {"DecomposedIsComposed", "Zoe\u0308", "Zo\u00EB", ""},
    {"HangulJamoComposeToASyllableTheFontCannotDraw", "\u1112\u1161\u11AB", "", "cannot draw \"\uD55C\""},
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
    {"SoftHyphen", "An\u00ADn", "", "format"},
    {"OneSpaceInside", "Ann Lee", "Ann Lee", ""},
    {"LatinExtendedA", "\u0141ukasz", "\u0141ukasz", ""},
    {"TrailingSpace", "Ann ", "", "ends with a space"},
    {"LeadingSpace", " Ann", "", "begins or ends with a space"},
    {"NoBreakSpace", "Ann\u00A0", "", "space other than the plain one (U+00A0)"},
    {"IdeographicSpace", "Ann\u3000Lee", "", "space other than the plain one"},
    {"HangulFiller", "Ann\u3164", "", "invisible or filler character (U+3164)"},
    {"HangulChoseongFiller", "\u115FAnn", "", "invisible or filler"},
    {"BlankBraillePattern", "\u2800", "", "invisible or filler character (U+2800)"},
    {"ThreeMarksOnOneLetter", "a\u0301\u0301\u0301", "", "more than two marks"},
    {"ALetterWithItsOwnAccentAndTwoMore", "\u00E9\u0301\u0301", "", "more than two marks"},
    {"AnAccentTheFontHasComposed", "e\u0301", "\u00E9", ""},
    {"TwoMarksTheFontCannotDrawTogether", "a\u0301\u0302", "", "cannot draw"},
    {"CyrillicA", "\u0410nn", "", "cannot draw \"\u0410\" (U+0410)"},
    {"FullwidthLetters", "\uFF21\uFF4E\uFF4E", "", "cannot draw"},
    {"Emoji", "Ann\U0001F3D4", "", "cannot draw"},
};
// The case name becomes part of the test's name, so it must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Names, PlayerNameTest, testing::ValuesIn(kNames),
                         [](const testing::TestParamInfo<NameCase>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace sb::server
