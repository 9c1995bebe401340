/*
 * Checks how text is measured, broken into lines and turned into glyph quads, working on the
 * numbers the font gives back, with no window or graphics context. One loaded font serves a whole
 * suite, since the tests read it without changing it; those that need another state (a cut-down
 * font, a moved one, an unreadable file) make their own. Widths are compared with each other or
 * with the pixel height rather than with fixed pixel counts, so the expectations lean little on
 * exact glyph metrics.
 */
#include "frontend/font.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/math.h"

namespace sb {
namespace {

class FontTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    font = new Font;
    ASSERT_TRUE(font->Load());
  }
  static void TearDownTestSuite() {
    delete font;
    font = nullptr;
  }
  // Collects the quads in the order Layout hands them over, so a test can pick a glyph by its
  // index among those drawn.
  static std::vector<GlyphQuad> Quads(std::string_view text, float x, float y, float h) {
    std::vector<GlyphQuad> quads;
    font->Layout(text, x, y, h, [&](const GlyphQuad& q) { quads.push_back(q); });
    return quads;
  }
  // Set from a suite's set-up to its tear-down and null outside it; a test must not free it or
  // move from it.
  static Font* font;
};

Font* FontTest::font = nullptr;

// Wraps as a caller of FitLine would: LineStart finds where a line begins, FitLine says how many
// bytes it takes. That count is relative to the substring, hence at + n. The loop ends only if at
// keeps growing, so FitLine has to take a word even when it is wider than the line. Empty text
// gives no lines at all.
std::vector<std::string> Wrap(const Font& font, std::string_view text, float px, float width) {
  std::vector<std::string> lines;
  for (size_t at = Font::LineStart(text, 0); at < text.size();) {
    size_t n = font.FitLine(text.substr(at), px, width);
    lines.emplace_back(text.substr(at, n));
    at = Font::LineStart(text, at + n);
  }
  return lines;
}

TEST_F(FontTest, LongTextWrapsAtSpacesWithinTheWidth) {
  struct Case {
    const char* text;
    float width;
    std::vector<std::string> lines;
  };
  const std::string shop = "Not enough diamonds, earn more by watching ads...";
  // The narrow widths are fractions of the text's own measured width, so the expected breaks
  // follow the font's proportions. The cases below also point into shop, which must outlive them.
  const float shopWidth = font->Measure(shop, 44);
  const Case cases[] = {
      {"TAP TO PLAY", 10000, {"TAP TO PLAY"}},
      {"", 100, {}},
      // Two thirds of the width: the break is at the last space that still fits.
      {shop.c_str(), shopWidth * 0.67f, {"Not enough diamonds, earn more", "by watching ads..."}},
      {shop.c_str(), shopWidth * 0.4f, {"Not enough", "diamonds, earn", "more by watching", "ads..."}},
      // A word wider than the line stays whole rather than breaking mid-word.
      {"SWITCHBACK", 10, {"SWITCHBACK"}},
      {"a  SWITCHBACK b", 10, {"a", "SWITCHBACK", "b"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> lines = Wrap(*font, c.text, 44, c.width);
    EXPECT_EQ(lines, c.lines) << c.text << " in " << c.width;
    for (const std::string& line : lines) {
      // A line with no space in it had nowhere to break and may overrun the width; a line of two
      // or more words must fit.
      const bool oneWord = line.find(' ') == std::string::npos;
      EXPECT_TRUE(oneWord || font->Measure(line, 44) <= c.width) << line;
    }
  }
}

struct BreakCase {
  const char* name;
  std::string text;
  float widthInEms;  // the box's width, in pixel heights
  std::vector<std::string> lines;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of its raw
// contents.
void PrintTo(const BreakCase& c, std::ostream* os) { *os << c.name; }

// Inherits the suite set-up as well, so the font is loaded anew for this suite. Suites run one
// after another, which lets both share the one static pointer.
class FontBreakTest : public FontTest, public testing::WithParamInterface<BreakCase> {};

TEST_P(FontBreakTest, LinesBreakAtNewlinesAndWrapWithinTheWidth) {
  std::vector<std::string_view> lines;
  font->BreakLines(GetParam().text, 44, GetParam().widthInEms * 44, lines);
  // Copied into strings because a vector of views does not compare with a vector of strings.
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.end()), GetParam().lines);
  for (std::string_view line : lines) EXPECT_EQ(line.find('\n'), std::string_view::npos) << line;
}

INSTANTIATE_TEST_SUITE_P(
    Texts, FontBreakTest,
    testing::Values(
        BreakCase{"Congratulation", "\"Congratulations\"\nYou have been rewarded\" 30 Diamond", 100,
                  {"\"Congratulations\"", "You have been rewarded\" 30 Diamond"}},
        BreakCase{"CongratulationInABanner", "\"Congratulations\"\nYou have been rewarded\" 30 Diamond", 11,
                  {"\"Congratulations\"", "You have been", "rewarded\" 30", "Diamond"}},
        BreakCase{"BlankLineKept", "one\n\ntwo", 100, {"one", "", "two"}},
        // Spaces before a break are not drawn; those after it indent the next line, as written.
        BreakCase{"SpacesAroundABreak", "one  \n  two", 100, {"one", "  two"}},
        BreakCase{"BreakAtTheEnd", "one\n", 100, {"one"}},
        BreakCase{"NoBreak", "TAP TO PLAY", 100, {"TAP TO PLAY"}}),
    [](const auto& c) { return std::string(c.param.name); });

TEST_F(FontTest, LatinLettersDrawAsThemselvesAndOthersAsQuestionMarks) {
  const std::vector<GlyphQuad> question = Quads("?", 0, 0, 40);
  ASSERT_EQ(question.size(), 1u);
  // A glyph is known by its corner in the atlas, which stays the same wherever on the line the
  // glyph is drawn.
  auto isQuestion = [&](const GlyphQuad& q) { return q.u0 == question[0].u0 && q.v0 == question[0].v0; };
  struct Case {
    const char* text;
    // Quads drawn, not bytes or characters: a space adds none, so ten letters, a space and two
    // letters make 12.
    size_t glyphs;
    size_t questionMarks;
  };
  const Case cases[] = {
      {"Zo\u00eb", 3, 0},                          // Zoë: Latin-1
      {"\u0141ukasz", 6, 0},                       // Łukasz: Latin Extended-A
      {"\u00c6r\u00f8sk\u00f8bing \u0151\u017e", 12, 0},  // Ærøskøbing őž
      {"\u00bfQu\u00e9? \u00a31", 7, 1},           // ¿Qué? £1: the one "?" is the text's own
      {"\u20ac5", 2, 1},                           // € lies beyond both ranges
      {"a\xff\xc3z", 4, 2},                       // broken bytes: one "?" each, the rest unharmed
  };
  for (const Case& c : cases) {
    std::vector<GlyphQuad> quads = Quads(c.text, 0, 0, 40);
    EXPECT_EQ(quads.size(), c.glyphs) << c.text;
    EXPECT_EQ(static_cast<size_t>(std::count_if(quads.begin(), quads.end(), isQuestion)), c.questionMarks) << c.text;
  }
  EXPECT_TRUE(Font::Covers(U'\u00eb'));
  // U+017F ends Latin Extended-A, so this check and the next pin the exact end of the covered
  // range.
  EXPECT_TRUE(Font::Covers(U'\u017f'));
  EXPECT_FALSE(Font::Covers(U'\u0180'));
  // The slack is 2 pixels at this height, far less than a second glyph for the letter's other byte
  // would add.
  EXPECT_NEAR(font->Measure("Zo\u00eb", 40), font->Measure("Zoe", 40), 40 * 0.05f) << "ë spaces as a letter, not as two";
}

TEST_F(FontTest, WidthScalesWithPixelHeight) {
  const float at32 = font->Measure("Score 120", 32);
  EXPECT_GT(at32, 32.0f);
  // 96 is three times 32, so the width must triple too: advances may not be rounded to whole
  // pixels at each size. The tolerance is for float arithmetic.
  EXPECT_NEAR(font->Measure("Score 120", 96), 3 * at32, 1e-3f);
  EXPECT_EQ(font->Measure("", 32), 0.0f);
  EXPECT_GT(font->Measure("WW", 32), font->Measure("ii", 32));
}

TEST_F(FontTest, GlyphsSitOnTheBaselineWithinTheMeasuredWidth) {
  const float x = 100, baseline = 200, h = 48;
  std::vector<GlyphQuad> quads = Quads("Hello, x!", x, baseline, h);
  ASSERT_EQ(quads.size(), 8u);  // the space draws nothing
  const float width = font->Measure("Hello, x!", h);
  for (const GlyphQuad& q : quads) {
    // Glyph shapes may reach a little past their advances, so a tenth of the height (4.8 pixels
    // here) is allowed on either side.
    EXPECT_GE(q.x0, x - 0.1f * h);
    EXPECT_LE(q.x1, x + width + 0.1f * h);
    // y grows downwards: the ascent is taken off to reach the top of the line, and taking off the
    // negative descent lands below the baseline.
    EXPECT_GE(q.y0, baseline - font->Ascent(h) - 1);
    EXPECT_LE(q.y1, baseline - font->Descent(h) + 1);
    EXPECT_LT(q.u0, q.u1);
    EXPECT_LT(q.v0, q.v1);
  }
  // "H" stands on the baseline; "," hangs below it.
  EXPECT_NEAR(quads[0].y1, baseline, 0.1f * h);
  // Index 5 is the comma, after the five letters of "Hello".
  EXPECT_GT(quads[5].y1, baseline);
}

TEST_F(FontTest, SolidTexelIsOpaque) {
  Vec2 uv = font->SolidUv();
  // Texture coordinates are fractions of the atlas; scaled by its size and cut to whole numbers
  // they name a texel. The pixels lie row by row, one byte each.
  int x = static_cast<int>(uv.x * font->AtlasWidth());
  int y = static_cast<int>(uv.y * font->AtlasHeight());
  EXPECT_EQ(font->AtlasPixels()[static_cast<size_t>(y) * font->AtlasWidth() + x], 255);
}

// The page ships the font cut down to the letters the atlas holds: it must bake and space text as
// the full one does.
TEST_F(FontTest, LatinSubsetBakesAndSpacesLikeTheFullFont) {
#ifndef SWITCHBACK_SUBSET_FONT
  GTEST_SKIP() << "node is needed to cut the font down";
#else
  Font subset;
  ASSERT_TRUE(subset.Load(SWITCHBACK_SUBSET_FONT));
  EXPECT_TRUE(subset.AtlasPixels() == font->AtlasPixels()) << "the glyphs differ";
  EXPECT_EQ(subset.Ascent(100), font->Ascent(100));
  EXPECT_EQ(subset.Descent(100), font->Descent(100));
  int differ = 0;
  // Runs over the 95 printable ASCII characters, 9025 pairs in all. Differences are counted so
  // that lost kerning gives one failure rather than thousands. The loop can end because one past
  // '~' is 127, which still fits a signed char.
  for (char a = ' '; a <= '~'; ++a)
    for (char b = ' '; b <= '~'; ++b) {
      const char pair[] = {a, b, 0};
      differ += subset.Measure(pair, 64) != font->Measure(pair, 64);
    }
  EXPECT_EQ(differ, 0) << "pairs spaced differently (kerning or advances lost)";
#endif
}

// The window bakes its font on another thread and hands it to the renderer.
TEST_F(FontTest, AFontHandedOverDrawsAsItsBakerDidAndLeavesItDrawingNothing) {
  Font baked;
  ASSERT_TRUE(baked.Load());
  // The atlas is copied and the text measured before the move, since afterwards baked has nothing
  // left to compare with.
  const std::vector<uint8_t> atlas = baked.AtlasPixels();
  const float width = baked.Measure("Zo\xc3\xab 42", 30);
  Font taken(std::move(baked));
  EXPECT_TRUE(taken.IsLoaded());
  EXPECT_EQ(taken.AtlasPixels(), atlas);
  EXPECT_EQ(taken.Measure("Zo\xc3\xab 42", 30), width);
  // Reading baked after the move is deliberate: a font moved from must report itself unloaded and
  // measure text as zero.
  EXPECT_FALSE(baked.IsLoaded());
  EXPECT_EQ(baked.Measure("Zo\xc3\xab 42", 30), 0);
}

TEST(FontUnreadable, LogsOneErrorAndDrawsNothing) {
  // One path that does not exist and one file that does but holds no font, so that both opening
  // and parsing are seen to fail.
  const std::string paths[] = {"/nonexistent/font.ttf", std::string(SWITCHBACK_SOURCE_DIR) + "/CMakeLists.txt"};
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    int errors = 0;
    // The sink holds a reference to errors, so it must be reset before that variable goes out of
    // scope at the end of the pass. The expectation in between does not leave the test when it
    // fails, so the reset is still reached.
    Log::SetSink([&](LogLevel level, std::string_view) { errors += level == LogLevel::Error; });
    Font font;
    EXPECT_FALSE(font.Load(path));
    Log::ResetSink();
    EXPECT_EQ(errors, 1);
    EXPECT_FALSE(font.IsLoaded());
    EXPECT_EQ(font.Measure("abc", 32), 0.0f);
    int glyphs = 0;
    font.Layout("abc", 0, 0, 32, [&](const GlyphQuad&) { ++glyphs; });
    EXPECT_EQ(glyphs, 0);
    // Solid fills still work without glyphs.
    Vec2 uv = font.SolidUv();
    EXPECT_EQ(font.AtlasPixels()[static_cast<size_t>(uv.y * font.AtlasHeight()) * font.AtlasWidth() +
                                 static_cast<size_t>(uv.x * font.AtlasWidth())],
              255);
  }
}

}  // namespace
}  // namespace sb
