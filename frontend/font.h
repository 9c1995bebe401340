#pragma once
// A bitmap font: printable ASCII, Latin-1 and Latin Extended-A (so names such as "Zoë" and
// "Łukasz" draw as themselves) baked once from a TTF into a single-channel atlas, drawn at any pixel
// height by scaling. Text is UTF-8; a letter outside those ranges, or a broken byte, draws as "?". The atlas also holds a small opaque patch, so solid rectangles and
// text share one texture and one batch. A font that cannot be read logs one error and draws nothing.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/glyph_set.h"
#include "engine/math.h"

namespace sb {

// One glyph's screen rectangle (pixels, top-left origin) and atlas coordinates.
struct GlyphQuad {
  float x0, y0, x1, y1;
  float u0, v0, u1, v1;
};

class Font {
 public:
  static constexpr const char* kDefaultPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
  // The code points baked: the game's glyph set.
  static constexpr int kAsciiFirst = GlyphSet::kAsciiFirst, kAsciiCount = GlyphSet::kAsciiCount;
  static constexpr int kLatinFirst = GlyphSet::kLatinFirst, kLatinCount = GlyphSet::kLatinCount;
  static constexpr int kGlyphCount = GlyphSet::kCount;
  // Big enough that a large score stays sharp, and small enough that every letter fits a
  // 2048 x 1024 atlas; mipmaps keep small text smooth.
  static constexpr float kDefaultBakeHeight = 112.0f;

  Font();
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;
  // A font baked on another thread is handed over whole, its texture (if any) with it.
  Font(Font&& other) noexcept;
  Font& operator=(Font&& other) noexcept;

  // Reads and bakes the font, its mipmaps too (no GL needed, so it may run on any thread while the
  // window comes up). bakeHeight is the ascender-to-descender height baked.
  bool Load(const std::string& path = kDefaultPath, float bakeHeight = kDefaultBakeHeight);
  bool IsLoaded() const { return loaded_; }

  // Pixel height throughout is the ascender-to-descender height of the drawn text.
  // The width of the widest line ("\n" ends a line).
  float Measure(std::string_view text, float pixelHeight) const;
  // The length of the first line of text within maxWidth: up to a "\n", or else up to the last
  // space that fits, or a whole first word that is wider on its own. The caller skips the space or
  // break after it (LineStart).
  size_t FitLine(std::string_view text, float pixelHeight, float maxWidth) const;
  // Where the line after a break at `end` begins: past the spaces there and one "\n".
  static size_t LineStart(std::string_view text, size_t end);
  // The lines of text as drawn in a box maxWidth wide (out is reused, so a frame allocates nothing).
  void BreakLines(std::string_view text, float pixelHeight, float maxWidth, std::vector<std::string_view>& out) const;
  // Whether the code point has a glyph of its own rather than "?".
  static bool Covers(char32_t codePoint);
  // The next code point of UTF-8 text at `at`, which moves past it; a broken sequence is one
  // U+FFFD per byte, so text of any bytes still draws.
  static char32_t NextCodePoint(std::string_view text, size_t& at);
  float Ascent(float pixelHeight) const { return ascent_ * pixelHeight; }
  float Descent(float pixelHeight) const { return descent_ * pixelHeight; }  // negative: below the baseline

  // Calls emit(const GlyphQuad&) for each visible glyph, with the pen starting at x on the baseline y.
  template <class Emit>
  void Layout(std::string_view text, float x, float baselineY, float pixelHeight, Emit&& emit) const;

  // The atlas, row 0 at the top; one byte of coverage per texel.
  const std::vector<uint8_t>& AtlasPixels() const { return atlas_; }
  int AtlasWidth() const { return atlasWidth_; }
  int AtlasHeight() const { return atlasHeight_; }
  // A texel of full coverage, for solid fills.
  Vec2 SolidUv() const { return solidUv_; }

  // Creates (or recreates) the GL texture from the atlas; needs a current context.
  bool Upload();
  unsigned Texture() const { return texture_; }
  void ReleaseTexture();

 private:
  // Glyph metrics in units of the pixel height, so one multiply scales them.
  struct Glyph {
    float xoff, yoff, xoff2, yoff2, advance;
    float u0, v0, u1, v1;
    bool visible;
  };
  static int Index(char32_t codePoint);
  bool Bake(const std::string& bytes, float bakeHeight);
  void MakeSolidOnlyAtlas();
  void MakeMipmaps();
  // Pairs of ASCII letters only: the table of every pair would be a hundred times larger and take
  // longer to read out of the font than the rest of the start-up.
  float Kern(int a, int b) const { return a < kAsciiCount && b < kAsciiCount ? kerning_[a * kAsciiCount + b] : 0; }

  bool loaded_ = false;
  std::array<Glyph, kGlyphCount> glyphs_{};
  std::vector<float> kerning_;
  float ascent_ = 0, descent_ = 0;
  std::vector<uint8_t> atlas_;
  int atlasWidth_ = 0, atlasHeight_ = 0;
  std::vector<std::vector<uint8_t>> mipmaps_;  // the levels below the atlas, down to 1 x 1
  Vec2 solidUv_;
  unsigned texture_ = 0;
};

template <class Emit>
void Font::Layout(std::string_view text, float x, float baselineY, float pixelHeight, Emit&& emit) const {
  if (!loaded_) return;
  float pen = x;
  int previous = -1;
  for (size_t at = 0; at < text.size();) {
    const char32_t c = NextCodePoint(text, at);
    if (c == '\n') continue;  // lines are the caller's (BreakLines)
    int i = Index(c);
    if (previous >= 0) pen += Kern(previous, i) * pixelHeight;
    const Glyph& g = glyphs_[i];
    if (g.visible) {
      emit(GlyphQuad{pen + g.xoff * pixelHeight, baselineY + g.yoff * pixelHeight, pen + g.xoff2 * pixelHeight,
                     baselineY + g.yoff2 * pixelHeight, g.u0, g.v0, g.u1, g.v1});
    }
    pen += g.advance * pixelHeight;
    previous = i;
  }
}

}  // namespace sb
