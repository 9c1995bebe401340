/*
 * Turns the bytes of a TrueType font into one atlas of glyph coverage, and measures and breaks
 * UTF-8 text with the metrics kept from that bake. Load reads, bakes and halves the atlas without
 * touching GL unless a texture already exists; Upload then sends the atlas and its mipmaps to the
 * current context. Index ties the parts together, since baking, measuring and kerning share its
 * glyph numbers. A failed load falls back to a small opaque atlas, so solid fills still have a
 * texel to sample.
 */
#include "frontend/font.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <utility>
#include <vector>

#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>

#include "engine/file_system.h"
#include "engine/log.h"

namespace sb {
namespace {

constexpr int kSolidSize = 4;   // opaque patch in the bottom-left corner of the atlas
constexpr int kPadding = 4;     // room between glyphs so mipmapped sampling does not bleed
constexpr int kMaxAtlasSide = 4096;

// The next mipmap level: each texel the mean of the 2x2 (or 2x1 at a side of 1) beneath it.
void HalveCoverage(const std::vector<uint8_t>& src, int& w, int& h, std::vector<uint8_t>& dst) {
  const int nw = std::max(w / 2, 1), nh = std::max(h / 2, 1);
  dst.assign(static_cast<size_t>(nw) * nh, 0);
  for (int y = 0; y < nh; ++y)
    for (int x = 0; x < nw; ++x) {
      // Clamping to the last texel lets a side of 1 average its one texel with itself, so a 2x1
      // level still reduces to 1x1.
      const int x0 = std::min(2 * x, w - 1), x1 = std::min(2 * x + 1, w - 1);
      const int y0 = std::min(2 * y, h - 1), y1 = std::min(2 * y + 1, h - 1);
      const int sum = src[static_cast<size_t>(y0) * w + x0] + src[static_cast<size_t>(y0) * w + x1] +
                      src[static_cast<size_t>(y1) * w + x0] + src[static_cast<size_t>(y1) * w + x1];
      // Adding 2 rounds to nearest and keeps full coverage full: four texels of 255 give (1020 +
      // 2) / 4 = 255.
      dst[static_cast<size_t>(y) * nw + x] = static_cast<uint8_t>((sum + 2) / 4);
    }
  w = nw;
  h = nh;
}

}  // namespace

Font::Font() { MakeSolidOnlyAtlas(); }

Font::~Font() { ReleaseTexture(); }

// The members start at their defaults, so the assignment finds no texture here to release.
Font::Font(Font&& other) noexcept { *this = std::move(other); }

Font& Font::operator=(Font&& other) noexcept {
  // Without this test a self-move would delete the font's own texture.
  if (this == &other) return *this;
  ReleaseTexture();
  loaded_ = other.loaded_;
  glyphs_ = other.glyphs_;
  kerning_ = std::move(other.kerning_);
  ascent_ = other.ascent_;
  descent_ = other.descent_;
  atlas_ = std::move(other.atlas_);
  atlasWidth_ = other.atlasWidth_;
  atlasHeight_ = other.atlasHeight_;
  mipmaps_ = std::move(other.mipmaps_);
  solidUv_ = other.solidUv_;
  // Ownership of the GL name passes over, so the two destructors do not both delete it.
  texture_ = std::exchange(other.texture_, 0);
  other.loaded_ = false;
  // The atlas was moved out, so the source gets a small one again and stays usable for solid
  // fills.
  other.MakeSolidOnlyAtlas();
  return *this;
}

// Printable ASCII comes first and the Latin block follows from kAsciiCount on. A tab counts as a
// space, and whatever lies outside both blocks shares the glyph of "?".
int Font::Index(char32_t code) {
  if (code == '\t') code = ' ';
  if (code >= kAsciiFirst && code < kAsciiFirst + kAsciiCount) return static_cast<int>(code) - kAsciiFirst;
  if (code >= kLatinFirst && code < kLatinFirst + kLatinCount)
    return kAsciiCount + static_cast<int>(code) - kLatinFirst;
  return '?' - kAsciiFirst;
}

bool Font::Covers(char32_t code) {
  // A real "?" has the same index as the fallback, so it has to be tested by itself.
  return code == '?' || Index(code) != '?' - kAsciiFirst;
}

// Needs at < text.size(). The lead byte tells how many continuation bytes follow; -1 marks a byte
// that cannot begin a sequence.
char32_t Font::NextCodePoint(std::string_view text, size_t& at) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  int extra = lead < 0x80 ? 0 : (lead & 0xE0) == 0xC0 ? 1 : (lead & 0xF0) == 0xE0 ? 2 : (lead & 0xF8) == 0xF0 ? 3 : -1;
  if (extra < 0 || at + extra >= text.size()) {
    ++at;
    return extra == 0 ? lead : 0xFFFD;
  }
  // The mask strips the length bits from the lead. For "ë", bytes C3 AB: C3 & 1F = 3, then (3 <<
  // 6) | 2B = EB.
  char32_t code = extra == 0 ? lead : lead & (0x3F >> extra);
  for (int k = 1; k <= extra; ++k) {
    if ((byte(at + k) & 0xC0) != 0x80) {
      // Moving on by one byte lets the byte that broke the sequence be read afresh: C3 41 gives
      // U+FFFD and then "A".
      ++at;
      return 0xFFFD;
    }
    code = (code << 6) | (byte(at + k) & 0x3F);
  }
  // Overlong forms would let one letter hide behind another's bytes.
  static constexpr char32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
  if (code < kLeast[extra]) {
    ++at;
    return 0xFFFD;
  }
  at += extra + 1;
  return code;
}

bool Font::Load(const std::string& path, float bakeHeight) {
  loaded_ = false;
  std::optional<std::string> bytes = files::ReadAll(path);
  if (!bytes || !Bake(*bytes, bakeHeight)) {
    Log::Error("Cannot load the font " + path + ": text will not be drawn");
    // A failed bake may have resized or cleared atlas_ already, so pixels, sides and mipmaps are
    // all reset together.
    MakeSolidOnlyAtlas();
  } else {
    loaded_ = true;
    MakeMipmaps();
  }
  if (texture_) Upload();
  return loaded_;
}

// Averaged here rather than by glGenerateMipmap, which software drivers do slowly (tens of
// milliseconds of start-up for this atlas), and at baking rather than upload, so off the thread
// that brings the window up.
void Font::MakeMipmaps() {
  mipmaps_.clear();
  mipmaps_.reserve(32);  // more levels than any atlas side has halvings: the pointer below stays good
  const std::vector<uint8_t>* level = &atlas_;
  // Ends at 1 x 1, as GL needs for a complete chain: a 2048 x 1024 atlas gets 11 levels.
  for (int w = atlasWidth_, h = atlasHeight_; w > 1 || h > 1;) {
    mipmaps_.emplace_back();
    HalveCoverage(*level, w, h, mipmaps_.back());
    level = &mipmaps_.back();
  }
}

void Font::MakeSolidOnlyAtlas() {
  atlasWidth_ = atlasHeight_ = kSolidSize;
  atlas_.assign(kSolidSize * kSolidSize, 255);
  solidUv_ = {0.5f, 0.5f};
  MakeMipmaps();
}

bool Font::Bake(const std::string& bytes, float bakeHeight) {
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  stbtt_fontinfo info;
  // stb is given no length, so a file too short for the font header is turned away before it reads
  // there.
  if (bytes.size() < 12 || stbtt_GetFontOffsetForIndex(data, 0) < 0 || !stbtt_InitFont(&info, data, 0)) return false;

  std::array<stbtt_packedchar, kGlyphCount> packed{};
  stbtt_pack_range ranges[2] = {};
  // Both ranges write into one array in the order Index counts, so packed[i] and glyphs_[i] are
  // the same letter.
  ranges[0] = {bakeHeight, kAsciiFirst, nullptr, kAsciiCount, packed.data(), 0, 0};
  ranges[1] = {bakeHeight, kLatinFirst, nullptr, kLatinCount, packed.data() + kAsciiCount, 0, 0};
  int width = 512, height = 512;
  bool fitted = false;
  while (!fitted && height <= kMaxAtlasSide) {
    // Cleared on each try, because a try that did not fit may have left glyphs behind.
    atlas_.assign(static_cast<size_t>(width) * height, 0);
    stbtt_pack_context pack;
    // The bottom rows stay free for the solid patch.
    if (!stbtt_PackBegin(&pack, atlas_.data(), width, height - kSolidSize, width, kPadding, nullptr)) return false;
    fitted = stbtt_PackFontRanges(&pack, data, 0, ranges, 2) != 0;
    stbtt_PackEnd(&pack);
    // Doubling the narrower side keeps both powers of two: 512 x 512, 1024 x 512, 1024 x 1024,
    // 2048 x 1024.
    if (!fitted) (width <= height ? width : height) *= 2;
  }
  if (!fitted) return false;
  atlasWidth_ = width;
  atlasHeight_ = height;
  for (int y = height - kSolidSize; y < height; ++y)
    for (int x = 0; x < kSolidSize; ++x) atlas_[static_cast<size_t>(y) * width + x] = 255;
  // The patch's centre, two texels from its edges, so linear filtering at the top level blends
  // opaque texels.
  solidUv_ = {kSolidSize * 0.5f / width, (height - kSolidSize * 0.5f) / height};

  const float perPixel = 1.0f / bakeHeight;
  for (int i = 0; i < kGlyphCount; ++i) {
    const stbtt_packedchar& p = packed[i];
    // Offsets and advance are stored per pixel of height: an advance of 56 baked at 112 is 0.5,
    // and 20 pixels in text 40 high. An empty box, such as a space's, moves the pen but draws
    // nothing.
    glyphs_[i] = Glyph{p.xoff * perPixel,  p.yoff * perPixel,
                       p.xoff2 * perPixel, p.yoff2 * perPixel,
                       p.xadvance * perPixel, static_cast<float>(p.x0) / width,
                       static_cast<float>(p.y0) / height, static_cast<float>(p.x1) / width,
                       static_cast<float>(p.y1) / height, p.x1 > p.x0 && p.y1 > p.y0};
  }

  // Turns font units into fractions of the text height: an ascent of 800 and a descent of -200
  // become 0.8 and -0.2.
  const float scale = stbtt_ScaleForPixelHeight(&info, bakeHeight) * perPixel;
  int ascent = 0, descent = 0, lineGap = 0;
  stbtt_GetFontVMetrics(&info, &ascent, &descent, &lineGap);
  ascent_ = ascent * scale;
  descent_ = descent * scale;
  kerning_.assign(kAsciiCount * kAsciiCount, 0.0f);
  for (int a = 0; a < kAsciiCount; ++a)
    for (int b = 0; b < kAsciiCount; ++b)
      kerning_[a * kAsciiCount + b] = stbtt_GetCodepointKernAdvance(&info, a + kAsciiFirst, b + kAsciiFirst) * scale;
  return true;
}

float Font::Measure(std::string_view text, float pixelHeight) const {
  if (!loaded_ || text.empty()) return 0;
  float widest = 0, width = 0;
  int previous = -1;
  for (size_t at = 0; at < text.size();) {
    const char32_t c = NextCodePoint(text, at);
    if (c == '\n') {
      widest = std::max(widest, width);
      width = 0;
      // Letters on either side of a line break are not kerned together.
      previous = -1;
      continue;
    }
    int i = Index(c);
    if (previous >= 0) width += Kern(previous, i);
    width += glyphs_[i].advance;
    previous = i;
  }
  // The last line may have no "\n" to record it, so its width is compared here.
  return std::max(widest, width) * pixelHeight;
}

size_t Font::FitLine(std::string_view text, float pixelHeight, float maxWidth) const {
  size_t lineEnd = std::min(text.find('\n'), text.size());
  while (lineEnd > 0 && text[lineEnd - 1] == ' ') --lineEnd;  // a space before a break is not drawn
  const std::string_view line = text.substr(0, lineEnd);
  size_t end = line.find(' ');
  // A lone word is returned whole without being measured, however wide it is.
  if (end == std::string_view::npos || Measure(line, pixelHeight) <= maxWidth) return lineEnd;
  // Grows the line a word at a time. If "one two" fits but "one two three" does not, end goes from
  // 3 to 7, and 7 is returned.
  for (size_t next = line.find(' ', end + 1);; next = line.find(' ', next + 1)) {
    size_t candidate = next == std::string_view::npos ? line.size() : next;
    if (Measure(line.substr(0, candidate), pixelHeight) > maxWidth) return end;
    end = candidate;
    if (next == std::string_view::npos) return end;
  }
}

size_t Font::LineStart(std::string_view text, size_t end) {
  while (end < text.size() && text[end] == ' ') ++end;
  // One break only, so a blank line in "a\n\nb" survives as an empty line.
  if (end < text.size() && text[end] == '\n') ++end;
  return end;
}

void Font::BreakLines(std::string_view text, float pixelHeight, float maxWidth,
                      std::vector<std::string_view>& out) const {
  out.clear();
  // The views point into text, whose bytes must outlive out. The loop advances even when FitLine
  // gives 0, since a space or "\n" then stands at that place and LineStart steps past it.
  for (size_t at = LineStart(text, 0); at < text.size();) {
    const size_t n = FitLine(text.substr(at), pixelHeight, maxWidth);
    out.push_back(text.substr(at, n));
    at = LineStart(text, at + n);
  }
}

bool Font::Upload() {
  if (!texture_) glGenTextures(1, &texture_);
  glBindTexture(GL_TEXTURE_2D, texture_);
  // Rows are packed tight; the default alignment of 4 would misread the levels 2 and 1 texels
  // wide.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // Mipmaps keep small text smooth; the atlas sides are powers of two, as GLES 2 needs for them.
  int w = atlasWidth_, h = atlasHeight_;
  glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA, w, h, 0, GL_ALPHA, GL_UNSIGNED_BYTE, atlas_.data());
  for (size_t n = 0; n < mipmaps_.size(); ++n) {
    // Must halve just as HalveCoverage does, or GL would read a size the level's buffer does not
    // have.
    w = std::max(w / 2, 1);
    h = std::max(h / 2, 1);
    glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(n + 1), GL_ALPHA, w, h, 0, GL_ALPHA, GL_UNSIGNED_BYTE, mipmaps_[n].data());
  }
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  GLenum error = glGetError();
  if (error != GL_NO_ERROR) {
    Log::Error("Cannot upload the font atlas: GL error " + std::to_string(error));
    return false;
  }
  return true;
}

void Font::ReleaseTexture() {
  if (texture_) glDeleteTextures(1, &texture_);
  // Zero makes a second release do nothing and lets Upload create a new texture.
  texture_ = 0;
}

}  // namespace sb
