/*
 * Turns a Replay into one checksummed byte string and back. Encode appends the fields in a fixed
 * order and Decode reads them in that same order, so a change to the layout has to be made on both
 * sides, with a format number guarding each field that older files lack. Decode holds every count
 * against a limit and the bytes left before it loops, and the first problem ends it with a reason
 * instead of a replay. The checksum stands last, so it is compared once the rest has been parsed.
 * ReadFile chains ReadBytes, which takes a path or standard input, to Decode.
 */
#include "replay/replay_format.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "engine/file_system.h"
#include "engine/random.h"
#include "engine/time.h"
#include "engine/utf8.h"
#include "signing/run_salt.h"

namespace sb {

namespace {

constexpr char kMagic[4] = {'S', 'B', 'R', 'P'};
// Encode cuts the string to this cap and Decode refuses a longer one. The length is stored in one
// byte, so the cap cannot go above 255; the same holds for the mode and the key.
constexpr size_t kMaxVersionBytes = 32;
constexpr size_t kMaxModeBytes = 32;
constexpr size_t kKeyBytes = RunSalt::kKeyBytes;
constexpr size_t kMaxCarriedBytes = 16384;
// Advert settings, one byte.
enum : uint8_t { kSimulatedAds = 1, kInteractiveAds = 2 };

// Input flags, one byte per recorded frame.
enum : uint8_t {
  // These bit values are part of the file layout: FlagsOf packs them and InputOf unpacks them, so
  // changing one would alter the meaning of files already written.
  kPressed = 1,
  kReleased = 2,
  kHeld = 4,
  kKeyTap = 8,
  kPauseChanged = 16,
  kPaused = 32,
  kBackKey = 64,
  kQuit = 128,  // format 4
};

// The reflected CRC-32 with its table built once, on the first call. The text "123456789" gives
// 0xCBF43926, and empty input gives 0.
uint32_t Crc32(std::string_view bytes) {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  uint32_t c = 0xFFFFFFFFu;
  for (unsigned char b : bytes) c = table[(c ^ b) & 0xFFu] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

// Appends to the caller's string, which must outlive it. Encode also appends to that string
// directly, so the order of the statements there is the file layout.
class Writer {
 public:
  explicit Writer(std::string& out) : out_(out) {}
  // The type of the value sets its width in the file. Fields whose own type may differ between
  // platforms, such as the time_t wallStart, are therefore written with an explicit type.
  template <class T>
  void Put(T value) {
    // Little-endian on every machine we build for; the byte copy keeps it free of aliasing.
    char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    out_.append(bytes, sizeof(T));
  }
  // Pairs with GetBytes at its default width: a four-byte length, then the bytes.
  void PutBytes(std::string_view s) {
    Put<uint32_t>(static_cast<uint32_t>(s.size()));
    out_.append(s);
  }

 private:
  std::string& out_;
};

// Reads forward through bytes it does not own. The position never passes the end, so size minus
// position cannot wrap, and a Get that comes up short leaves both the value and the position as
// they were.
class Reader {
 public:
  explicit Reader(std::string_view in) : in_(in) {}
  template <class T>
  bool Get(T& value) {
    if (in_.size() - at_ < sizeof(T)) return false;
    std::memcpy(&value, in_.data() + at_, sizeof(T));
    at_ += sizeof(T);
    return true;
  }
  // A width of 1 reads a one-byte length; any other value reads four bytes. The length is compared
  // with the bytes left instead of being added to the position, so a huge one cannot overflow.
  // With a cap of 32, a stored length of 33 is refused even when the bytes are there.
  bool GetBytes(std::string& out, size_t cap, size_t width = 4) {
    uint32_t n = 0;
    if (width == 1) {
      uint8_t small = 0;
      if (!Get(small)) return false;
      n = small;
    } else if (!Get(n)) {
      return false;
    }
    if (n > cap || in_.size() - at_ < n) return false;
    out.assign(in_.data() + at_, n);
    at_ += n;
    return true;
  }
  size_t remaining() const { return in_.size() - at_; }

 private:
  std::string_view in_;
  size_t at_ = 0;
};

bool Finite(float v) { return std::isfinite(v); }

ReplayFormat::Decoded Refuse(std::string why) { return {std::nullopt, std::move(why)}; }

// The lead goes last because files of format 1 end the clock at the held byte; GetClock reads it
// only from format 2 on.
void PutClock(Writer& w, const Time::State& c) {
  w.Put(c.deltaTime);
  w.Put(c.unscaledDeltaTime);
  w.Put(c.clock);
  w.Put(c.preciseClock);
  w.Put<int32_t>(c.frameCount);
  w.Put(c.timeScale);
  w.Put<int64_t>(c.wallStart);
  w.Put<int32_t>(c.wallStartMillis);
  w.Put<uint8_t>(c.gameHeld ? 1 : 0);
  w.Put<int64_t>(c.wallLeadMillis);
}

// The chain of reads stops at the first one that comes up short. The assignments below still run,
// but the result is then false and the clock must not be used. Milliseconds of 999 pass and 1000
// is refused.
bool GetClock(Reader& r, Time::State& c, uint16_t format) {
  int32_t frameCount = 0, millis = 0;
  int64_t wall = 0;
  uint8_t held = 0;
  bool ok = r.Get(c.deltaTime) && r.Get(c.unscaledDeltaTime) && r.Get(c.clock) && r.Get(c.preciseClock) &&
            r.Get(frameCount) && r.Get(c.timeScale) && r.Get(wall) && r.Get(millis) && r.Get(held);
  c.frameCount = frameCount;
  c.wallStart = static_cast<std::time_t>(wall);
  c.wallStartMillis = millis;
  // The file has no entry for this flag, so it is set here for every decoded clock.
  c.wallStartSet = true;
  c.gameHeld = held != 0;
  c.wallLeadMillis = 0;
  if (format >= 2) ok = ok && r.Get(c.wallLeadMillis);
  return ok && Finite(c.deltaTime) && Finite(c.unscaledDeltaTime) && Finite(c.clock) &&
         std::isfinite(c.preciseClock) && c.preciseClock >= 0 && frameCount >= 0 && Finite(c.timeScale) &&
         millis >= 0 && millis < 1000 && held <= 1;
}

// Each step takes 12 bytes, 4 for the frame and 8 for the milliseconds. Since the total is checked
// first, the reads in the loop cannot come up short. Frames must rise strictly, which allows one
// step per frame at most: 3 steps in a run of 2 frames are refused by the count alone.
bool GetWallSteps(Reader& r, uint32_t frames, std::vector<ReplayWallStep>& steps) {
  uint32_t count = 0;
  if (!r.Get(count) || count > ReplayFormat::kMaxWallSteps || count > frames || r.remaining() < size_t{count} * 12)
    return false;
  steps.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    ReplayWallStep step;
    r.Get(step.frame), r.Get(step.milliseconds);
    bool ordered = steps.empty() || step.frame > steps.back().frame;
    if (step.frame >= frames || !ordered) return false;
    steps.push_back(step);
  }
  return true;
}

// A pointer pressed and held in the same frame gives 1 + 4 = 5, and InputOf turns 5 back into
// those two flags.
uint8_t FlagsOf(const ReplayInput& in) {
  return static_cast<uint8_t>((in.input.pointerPressed ? kPressed : 0) | (in.input.pointerReleased ? kReleased : 0) |
                              (in.input.pointerHeld ? kHeld : 0) | (in.input.keyTap ? kKeyTap : 0) |
                              (in.input.backKey ? kBackKey : 0) | (in.pauseChanged ? kPauseChanged : 0) | (in.paused ? kPaused : 0) |
                              (in.input.quit ? kQuit : 0));
}

ReplayInput InputOf(uint32_t frame, uint8_t flags, float x, float y) {
  ReplayInput in;
  in.frame = frame;
  in.input.pointerPressed = flags & kPressed;
  in.input.pointerReleased = flags & kReleased;
  in.input.pointerHeld = flags & kHeld;
  in.input.keyTap = flags & kKeyTap;
  in.input.backKey = flags & kBackKey;
  in.input.quit = flags & kQuit;
  in.input.pointerPosition = {x, y};
  in.pauseChanged = flags & kPauseChanged;
  in.paused = flags & kPaused;
  return in;
}

}  // namespace

std::string ReplayFormat::Encode(const Replay& replay) {
  std::string out;
  // Only a starting capacity: 13 bytes are a frame, a flag byte and two floats, and 12 are a frame
  // plus 8 bytes of values. A low estimate costs a reallocation and nothing else.
  out.reserve(160 + replay.carried.size() + replay.prefs.size() + replay.save.size() + replay.frameTimes.size() * 4 +
              replay.inputs.size() * 13 + replay.resizes.size() * 12 + replay.wallSteps.size() * 12);
  Writer w(out);
  out.append(kMagic, sizeof kMagic);
  w.Put(kFormatVersion);
  std::string_view version = std::string_view(replay.version).substr(0, kMaxVersionBytes);
  w.Put<uint8_t>(static_cast<uint8_t>(version.size()));
  out.append(version);
  PutClock(w, replay.clock);
  for (uint32_t word : {replay.random.x, replay.random.y, replay.random.z, replay.random.w}) w.Put(word);
  w.Put(replay.screenWidth);
  w.Put(replay.screenHeight);
  w.Put<uint8_t>(static_cast<uint8_t>((replay.simulatedAds ? kSimulatedAds : 0) |
                                      (replay.interactiveAds ? kInteractiveAds : 0)));
  std::string_view mode = std::string_view(replay.adsMode).substr(0, kMaxModeBytes);
  w.Put<uint8_t>(static_cast<uint8_t>(mode.size()));
  out.append(mode);
  // An unkeyed run writes a zero length and no bytes. Decode accepts either that or the full key
  // length.
  std::string_view key = std::string_view(replay.publicKey).substr(0, kKeyBytes);
  w.Put<uint8_t>(static_cast<uint8_t>(key.size()));
  out.append(key);
  w.PutBytes(std::string_view(replay.carried).substr(0, kMaxCarriedBytes));
  w.PutBytes(replay.prefs);
  w.PutBytes(replay.save);
  w.Put<uint32_t>(static_cast<uint32_t>(replay.frameTimes.size()));
  for (float dt : replay.frameTimes) w.Put(dt);
  w.Put<uint32_t>(static_cast<uint32_t>(replay.inputs.size()));
  for (const ReplayInput& in : replay.inputs) {
    w.Put(in.frame);
    w.Put(FlagsOf(in));
    w.Put(in.input.pointerPosition.x);
    w.Put(in.input.pointerPosition.y);
  }
  w.Put<uint32_t>(static_cast<uint32_t>(replay.resizes.size()));
  for (const ReplayResize& r : replay.resizes) {
    w.Put(r.frame);
    w.Put(r.width);
    w.Put(r.height);
  }
  w.Put<uint32_t>(static_cast<uint32_t>(replay.wallSteps.size()));
  for (const ReplayWallStep& step : replay.wallSteps) {
    w.Put(step.frame);
    w.Put(step.milliseconds);
  }
  w.Put(replay.outcome.score);
  w.Put(replay.outcome.diamonds);
  for (float v : {replay.outcome.ball.x, replay.outcome.ball.y, replay.outcome.ball.z}) w.Put(v);
  // The checksum is computed before Put appends it, so it covers everything from the magic to the
  // outcome.
  w.Put(Crc32(out));
  return out;
}

ReplayFormat::Decoded ReplayFormat::Decode(std::string_view bytes, std::string_view expectVersion) {
  if (bytes.size() > kMaxReplayBytes)
    return Refuse("too large: " + std::to_string(bytes.size()) + " bytes (the limit is " +
                  std::to_string(kMaxReplayBytes) + ")");
  if (bytes.size() < sizeof kMagic || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0)
    return Refuse("not a replay file");
  Reader r(bytes.substr(sizeof kMagic));
  uint16_t format = 0;
  if (!r.Get(format)) return Refuse("truncated in the header");
  if (format < kOldestFormatVersion || format > kFormatVersion)
    return Refuse("replay format " + std::to_string(format) + "; this build reads formats " +
                  std::to_string(kOldestFormatVersion) + " to " + std::to_string(kFormatVersion));
  Replay replay;
  if (!r.GetBytes(replay.version, kMaxVersionBytes, 1)) return Refuse("truncated in the header");
  if (!GetClock(r, replay.clock, format)) return Refuse("truncated or bad clock in the header");
  Random::State& g = replay.random;
  if (!(r.Get(g.x) && r.Get(g.y) && r.Get(g.z) && r.Get(g.w))) return Refuse("truncated in the header");
  if (!r.Get(replay.screenWidth) || !r.Get(replay.screenHeight)) return Refuse("truncated in the header");
  // Written as a negated range so that NaN, which fails every comparison, is refused as well.
  if (!(replay.screenWidth >= 1 && replay.screenWidth <= 16384 && replay.screenHeight >= 1 &&
        replay.screenHeight <= 16384))
    return Refuse("bad screen size in the header");
  uint8_t ads = 0;
  if (!r.Get(ads) || !r.GetBytes(replay.adsMode, kMaxModeBytes, 1)) return Refuse("truncated in the header");
  // With two flags defined the valid values are 0 to 3; a larger one has a bit set that has no
  // meaning here.
  if (ads > (kSimulatedAds | kInteractiveAds)) return Refuse("bad advert settings in the header");
  replay.simulatedAds = ads & kSimulatedAds;
  replay.interactiveAds = ads & kInteractiveAds;
  // For a file of format 1 or 2 the key stays empty, which the check below accepts as an unkeyed
  // run.
  if (format >= 3 && !r.GetBytes(replay.publicKey, kKeyBytes, 1)) return Refuse("truncated in the header");
  if (!replay.publicKey.empty() && replay.publicKey.size() != kKeyBytes)
    return Refuse("the player's key in the header is not " + std::to_string(kKeyBytes) + " bytes");
  if (format >= 4 && !r.GetBytes(replay.carried, kMaxCarriedBytes)) return Refuse("truncated or oversized carried state");
  if (!r.GetBytes(replay.prefs, kMaxFileBytes) || !r.GetBytes(replay.save, kMaxFileBytes))
    return Refuse("truncated or oversized data files");

  uint32_t frames = 0;
  if (!r.Get(frames)) return Refuse("truncated before the frame times");
  if (frames > kMaxFrames)
    return Refuse("too many frames: " + std::to_string(frames) + " (the limit is " + std::to_string(kMaxFrames) + ")");
  // This comes before the resize, so a damaged count cannot allocate more than the data backs: 60
  // frames need 240 bytes still unread.
  if (r.remaining() < size_t{frames} * 4) return Refuse("truncated in the frame times");
  replay.frameTimes.resize(frames);
  for (float& dt : replay.frameTimes) {
    r.Get(dt);
    if (!(dt >= 0 && dt <= 1)) return Refuse("a frame time outside 0..1 s");
  }

  uint32_t inputs = 0;
  if (!r.Get(inputs)) return Refuse("truncated before the inputs");
  if (inputs > kMaxInputs || inputs > frames) return Refuse("more inputs than frames");
  if (r.remaining() < size_t{inputs} * 13) return Refuse("truncated in the inputs");
  replay.inputs.reserve(inputs);
  for (uint32_t i = 0; i < inputs; ++i) {
    uint32_t frame = 0;
    uint8_t flags = 0;
    float x = 0, y = 0;
    r.Get(frame), r.Get(flags), r.Get(x), r.Get(y);
    // Inputs are kept in strictly rising frame order, so a frame has one entry at most. That is
    // why a count above the number of frames is refused before the loop.
    bool ordered = replay.inputs.empty() || frame > replay.inputs.back().frame;
    if (frame >= frames || !ordered || !Finite(x) || !Finite(y) || (format < 4 && (flags & kQuit)))
      return Refuse("input " + std::to_string(i) + " is out of order or out of range");
    replay.inputs.push_back(InputOf(frame, flags, x, y));
  }

  uint32_t resizes = 0;
  if (!r.Get(resizes)) return Refuse("truncated before the window sizes");
  if (resizes > kMaxResizes || resizes > frames) return Refuse("too many window sizes");
  if (r.remaining() < size_t{resizes} * 12) return Refuse("truncated in the window sizes");
  for (uint32_t i = 0; i < resizes; ++i) {
    ReplayResize z;
    r.Get(z.frame), r.Get(z.width), r.Get(z.height);
    bool ordered = replay.resizes.empty() || z.frame > replay.resizes.back().frame;
    if (z.frame >= frames || !ordered || !(z.width >= 1 && z.width <= 16384 && z.height >= 1 && z.height <= 16384))
      return Refuse("window size " + std::to_string(i) + " is out of order or out of range");
    replay.resizes.push_back(z);
  }
  // A format 1 file has no such section, and its outcome follows the window sizes directly.
  if (format >= 2 && !GetWallSteps(r, frames, replay.wallSteps)) return Refuse("truncated or bad wall-clock steps");

  ReplayOutcome& o = replay.outcome;
  if (!(r.Get(o.score) && r.Get(o.diamonds) && r.Get(o.ball.x) && r.Get(o.ball.y) && r.Get(o.ball.z)))
    return Refuse("truncated in the outcome");
  uint32_t crc = 0;
  if (!r.Get(crc)) return Refuse("truncated: no checksum");
  // With nothing left over, the checksum is known to be the last 4 bytes, which the next line
  // relies on when it cuts them off.
  if (r.remaining() != 0) return Refuse("bytes after the checksum");
  if (crc != Crc32(bytes.substr(0, bytes.size() - 4))) return Refuse("checksum mismatch: the file is damaged");
  // Only now is the version the build's own text and not damage; it may still be any bytes.
  if (!expectVersion.empty() && replay.version != expectVersion)
    return Refuse("recorded by switchback " + utf8::Repaired(replay.version) + "; this is " + std::string(expectVersion));
  return {std::move(replay), {}};
}

// The path "-" stands for standard input. The problem text is meaningful only when nothing is
// returned. Input from a pipe may come back longer than the limit, and Decode then refuses it by
// its size.
std::optional<std::string> ReplayFormat::ReadBytes(const std::filesystem::path& file, std::string& problem) {
  if (file != "-") {
    std::error_code ec;
    // An error here, such as a missing file, is passed over so that ReadAll reports it.
    if (uintmax_t size = std::filesystem::file_size(file, ec); !ec && size > kMaxReplayBytes) {
      problem = "too large: " + std::to_string(size) + " bytes (the limit is " + std::to_string(kMaxReplayBytes) + ")";
      return std::nullopt;
    }
    std::optional<std::string> read = files::ReadAll(file, kMaxReplayBytes, &problem);
    if (!read) problem = "it " + problem;
    return read;
  }
  // Standard input is a pipe as often as a file: read to its end, up to one byte past the cap.
  std::string bytes;
  char buffer[65536];
  size_t n;
  while (bytes.size() <= kMaxReplayBytes && (n = std::fread(buffer, 1, sizeof buffer, stdin)) > 0) bytes.append(buffer, n);
  // fread returns 0 both at the end and on an error; only this test tells them apart.
  if (std::ferror(stdin)) {
    problem = "standard input cannot be read";
    return std::nullopt;
  }
  return bytes;
}

ReplayFormat::Decoded ReplayFormat::ReadFile(const std::filesystem::path& file, std::string_view expectVersion) {
  std::string problem;
  std::optional<std::string> bytes = ReadBytes(file, problem);
  if (!bytes) return Refuse(problem);
  return Decode(*bytes, expectVersion);
}

}  // namespace sb
