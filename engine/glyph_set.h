#pragma once
// The letters the game's font draws: printable ASCII, then Latin-1's letters and signs and Latin
// Extended-A. The font bakes exactly these, the page's font subset keeps them, and the leaderboard
// server takes only names made of them, so every name on a board draws as it was written.
namespace sb {

class GlyphSet {
 public:
  static constexpr int kAsciiFirst = 32, kAsciiCount = 95;
  static constexpr int kLatinFirst = 160, kLatinCount = 224;
  static constexpr int kCount = kAsciiCount + kLatinCount;

  static constexpr bool Covers(char32_t c) {
    return (c >= kAsciiFirst && c < kAsciiFirst + kAsciiCount) || (c >= kLatinFirst && c < kLatinFirst + kLatinCount);
  }
};

}  // namespace sb
