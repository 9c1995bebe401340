/*
 * Feeds the parts of a replay into one SHA-256 in a fixed order and returns the digest as hex.
 * Text goes in with its length before it, numbers at the width of their type, and data files in a
 * canonical form. The input records come last and carry no count, as nothing follows them.
 * Changing the order, a width or the set of fields changes every identity, so runs already stored
 * would no longer match their copies.
 */
#include "server/run_identity.h"

#include <openssl/evp.h>

#include <cstring>
#include <memory>
#include <nlohmann/json.hpp>
#include <string_view>

#include "server/encoding.h"

namespace sb::server {

namespace {

class Digest {
 public:
  Digest() : ctx_(EVP_MD_CTX_new(), &EVP_MD_CTX_free) { EVP_DigestInit_ex(ctx_.get(), EVP_sha256(), nullptr); }
  void Bytes(std::string_view bytes) {
    Number(static_cast<uint64_t>(bytes.size()));  // length first: no two lists of fields read alike
    EVP_DigestUpdate(ctx_.get(), bytes.data(), bytes.size());
  }
  template <class T>
  void Number(T value) {
    // The value is taken by its bit pattern, so 0.0f and -0.0f hash differently. T can be at most
    // 8 bytes wide, the size of bits.
    unsigned char le[sizeof(T)];
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof(T));
    for (size_t i = 0; i < sizeof(T); ++i) le[i] = static_cast<unsigned char>(bits >> (8 * i));
    EVP_DigestUpdate(ctx_.get(), le, sizeof le);
  }
  // Finalizing ends the digest: call it once, after the last field.
  std::string Hex() {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(ctx_.get(), digest, &length);
    return LowerHex(digest, length);
  }

 private:
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx_;
};

// A data file as the game reads it: JSON with its keys sorted and no spacing, anything else as is.
std::string CanonicalFile(const std::string& text) {
  nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
  return doc.is_discarded() ? text : doc.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void Clock(Digest& d, const Time::State& c) {
  d.Number(c.deltaTime);
  d.Number(c.unscaledDeltaTime);
  d.Number(c.clock);
  d.Number(c.preciseClock);
  d.Number(static_cast<int64_t>(c.frameCount));
  d.Number(c.timeScale);
  d.Number(static_cast<int64_t>(c.wallStart));
  d.Number(static_cast<uint8_t>(c.wallStartSet));
  d.Number(static_cast<uint8_t>(c.gameHeld));
}

void Inputs(Digest& d, const Replay& r) {
  for (const ReplayInput& in : r.inputs) {
    const InputFrame& f = in.input;
    // Idle frames are left out, pointer position included, so a pointer that moves with nothing
    // pressed does not change the identity. The frame number written next keeps the others in
    // place.
    if (!f.pointerPressed && !f.pointerReleased && !f.pointerHeld && !f.keyTap && !f.backKey) continue;
    d.Number(in.frame);
    // One bit per flag: pressed and held together give 1 + 4 = 5.
    d.Number(static_cast<uint8_t>(f.pointerPressed | f.pointerReleased << 1 | f.pointerHeld << 2 | f.keyTap << 3 |
                                  f.backKey << 4));
    d.Number(f.pointerPosition.x);
    d.Number(f.pointerPosition.y);
  }
}

}  // namespace

std::string RunIdentity(const Replay& r) {
  Digest d;
  d.Bytes("switchback run 2");
  d.Bytes(r.publicKey);
  for (uint32_t word : {r.random.x, r.random.y, r.random.z, r.random.w}) d.Number(word);
  Clock(d, r.clock);
  d.Bytes(CanonicalFile(r.prefs));
  d.Bytes(CanonicalFile(r.save));
  d.Number(static_cast<uint64_t>(r.frameTimes.size()));
  for (float dt : r.frameTimes) d.Number(dt);
  Inputs(d, r);
  return d.Hex();
}

}  // namespace sb::server
