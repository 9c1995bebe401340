#pragma once
// A bitmap font: printable ASCII (32..126) baked once from a TTF into a single-channel atlas, drawn
// at any pixel height by scaling. The atlas also holds a small opaque patch, so solid rectangles and
// text share one texture and one batch. A font that cannot be read logs one error and draws nothing.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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
  static constexpr int kFirstChar = 32;
  static constexpr int kCharCount = 95;
  // Big enough that a large score stays sharp; mipmaps keep small text smooth.
  static constexpr float kDefaultBakeHeight = 128.0f;

  Font();
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  // Reads and bakes the font (no GL needed). bakeHeight is the ascender-to-descender height baked.
  bool Load(const std::string& path = kDefaultPath, float bakeHeight = kDefaultBakeHeight);
  bool IsLoaded() const { return loaded_; }

  // Pixel height throughout is the ascender-to-descender height of the drawn text.
  float Measure(std::string_view text, float pixelHeight) const;
  // The length of the first line of text within maxWidth: up to the last space that fits, or a
  // whole first word that is wider on its own. The caller skips the space after it (LineStart).
  size_t FitLine(std::string_view text, float pixelHeight, float maxWidth) const;
  // Where the line after a break at `end` begins: past the spaces there.
  static size_t LineStart(std::string_view text, size_t end);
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
  static int Index(char c);
  bool Bake(const std::string& bytes, float bakeHeight);
  void MakeSolidOnlyAtlas();
  float Kern(int a, int b) const { return kerning_[a * kCharCount + b]; }

  bool loaded_ = false;
  std::array<Glyph, kCharCount> glyphs_{};
  std::vector<float> kerning_;
  float ascent_ = 0, descent_ = 0;
  std::vector<uint8_t> atlas_;
  int atlasWidth_ = 0, atlasHeight_ = 0;
  Vec2 solidUv_;
  unsigned texture_ = 0;
};

template <class Emit>
void Font::Layout(std::string_view text, float x, float baselineY, float pixelHeight, Emit&& emit) const {
  if (!loaded_) return;
  float pen = x;
  int previous = -1;
  for (char c : text) {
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
