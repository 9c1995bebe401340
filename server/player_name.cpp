#include "server/player_name.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/uspoof.h>
#include <unicode/ustring.h>

#include <cstdio>
#include <memory>
#include <optional>

#include "engine/glyph_set.h"

namespace sb::server {

namespace {

constexpr int kMaxMarksOnALetter = 2;

// Strict: a broken sequence, an overlong form or an encoded surrogate is no name.
std::optional<icu::UnicodeString> FromUtf8(std::string_view text) {
  UErrorCode status = U_ZERO_ERROR;
  int32_t length = 0;
  u_strFromUTF8(nullptr, 0, &length, text.data(), static_cast<int32_t>(text.size()), &status);
  if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return std::nullopt;
  icu::UnicodeString out;
  status = U_ZERO_ERROR;
  u_strFromUTF8(out.getBuffer(length), length, &length, text.data(), static_cast<int32_t>(text.size()), &status);
  out.releaseBuffer(U_SUCCESS(status) ? length : 0);
  if (U_FAILURE(status)) return std::nullopt;
  return out;
}

std::string ToUtf8(const icu::UnicodeString& text) {
  std::string out;
  text.toUTF8String(out);
  return out;
}

std::string CodePoint(UChar32 c) {
  char text[16];
  std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(c));
  return text;
}

bool Hidden(UChar32 c) {
  switch (u_charType(c)) {
    case U_CONTROL_CHAR:  // controls
    case U_FORMAT_CHAR:   // direction overrides, zero widths, joiners, tags
    case U_LINE_SEPARATOR:
    case U_PARAGRAPH_SEPARATOR:
      return true;
    default:
      return false;
  }
}

// Drawn as nothing: the default-ignorable characters (the Hangul fillers among them) and the
// blank Braille pattern, which is a symbol by category but shows no dot.
bool Invisible(UChar32 c) { return u_hasBinaryProperty(c, UCHAR_DEFAULT_IGNORABLE_CODE_POINT) || c == 0x2800; }

bool IsMark(UChar32 c) { return (U_GET_GC_MASK(c) & U_GC_M_MASK) != 0; }

// The first reason one of the name's characters is refused; empty when none is.
std::string CharacterRefusal(const icu::UnicodeString& nfc) {
  for (int32_t i = 0; i < nfc.length(); i = nfc.moveIndex32(i, 1)) {
    UChar32 c = nfc.char32At(i);
    if (Hidden(c)) return "the name holds a control, format or direction character (" + CodePoint(c) + ")";
    if (u_isUWhiteSpace(c) && c != ' ') return "the name holds a space other than the plain one (" + CodePoint(c) + ")";
    if (Invisible(c)) return "the name holds an invisible or filler character (" + CodePoint(c) + ")";
  }
  return "";
}

// Marks stacked on one letter, counted with the letters taken apart (NFD), so a composed letter's
// own accents count too.
bool MarksPileUp(const icu::UnicodeString& nfc) {
  UErrorCode status = U_ZERO_ERROR;
  icu::UnicodeString apart = icu::Normalizer2::getNFDInstance(status)->normalize(nfc, status);
  if (U_FAILURE(status)) return true;
  int marks = 0;
  for (int32_t i = 0; i < apart.length(); i = apart.moveIndex32(i, 1)) {
    marks = IsMark(apart.char32At(i)) ? marks + 1 : 0;
    if (marks > kMaxMarksOnALetter) return true;
  }
  return false;
}

std::string UndrawableRefusal(const icu::UnicodeString& nfc) {
  for (int32_t i = 0; i < nfc.length(); i = nfc.moveIndex32(i, 1)) {
    UChar32 c = nfc.char32At(i);
    if (!GlyphSet::Covers(static_cast<char32_t>(c)))
      return "the game cannot draw \"" + ToUtf8(icu::UnicodeString(c)) + "\" (" + CodePoint(c) + ")";
  }
  return "";
}

struct SpoofCheckerCloser {
  void operator()(USpoofChecker* c) const { uspoof_close(c); }
};

// One for the process: skeletons are asked of a const checker, which ICU lets threads share.
const USpoofChecker* SpoofChecker() {
  static const std::unique_ptr<USpoofChecker, SpoofCheckerCloser> checker = [] {
    UErrorCode status = U_ZERO_ERROR;
    USpoofChecker* c = uspoof_open(&status);
    return std::unique_ptr<USpoofChecker, SpoofCheckerCloser>(U_SUCCESS(status) ? c : nullptr);
  }();
  return checker.get();
}

}  // namespace

PlayerName CheckPlayerName(std::string_view name, size_t maxChars) {
  std::optional<icu::UnicodeString> sent = FromUtf8(name);
  if (!sent) return {"", "the name is not UTF-8"};
  UErrorCode status = U_ZERO_ERROR;
  icu::UnicodeString nfc = icu::Normalizer2::getNFCInstance(status)->normalize(*sent, status);
  if (U_FAILURE(status)) return {"", "the name is not UTF-8"};
  if (std::string why = CharacterRefusal(nfc); !why.empty()) return {"", why};
  if (MarksPileUp(nfc)) return {"", "the name puts more than two marks on one letter"};
  if (std::string why = UndrawableRefusal(nfc); !why.empty()) return {"", why};
  size_t count = static_cast<size_t>(nfc.countChar32());
  if (count == 0 || count > maxChars) return {"", "the name must be 1 to " + std::to_string(maxChars) + " characters"};
  if (nfc.startsWith(icu::UnicodeString(u' ')) || nfc.endsWith(icu::UnicodeString(u' ')))
    return {"", "the name begins or ends with a space"};
  return {ToUtf8(nfc), ""};
}

std::string NameSkeleton(std::string_view name) {
  std::optional<icu::UnicodeString> text = FromUtf8(name);
  if (!text) return "";
  UErrorCode status = U_ZERO_ERROR;
  icu::UnicodeString folded = icu::Normalizer2::getNFKCCasefoldInstance(status)->normalize(*text, status);
  icu::UnicodeString skeleton;
  if (const USpoofChecker* checker = SpoofChecker(); checker && U_SUCCESS(status))
    uspoof_getSkeletonUnicodeString(checker, 0, folded, skeleton, &status);
  // Without the confusables' data, names that differ only in case and width are still one.
  return U_SUCCESS(status) && !skeleton.isEmpty() ? ToUtf8(skeleton) : ToUtf8(folded);
}

}  // namespace sb::server
