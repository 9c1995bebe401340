// The replay file refuses what it cannot trust: cut short, oversized, damaged, or another build's.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "replay/replay_format.h"
#include "tests/engine/temp_folder.h"
#include "engine/input.h"
#include "engine/utf8.h"

namespace sb::test {
namespace {

// The sample the tests encode and damage. Its 120 frames leave room for the events at frames 3, 4,
// 7 and 50. The offset helpers below take the lengths of its mode, carried state and preferences
// from here, so those texts may change, but a key that is not 32 bytes or a second data file would
// shift the offsets.
Replay SmallReplay() {
  Replay r;
  // Must be this build's version: Decode refuses others, and AfterVersion measures the same macro.
  r.version = SWITCHBACK_VERSION;
  r.clock.wallStart = 1700000013;
  r.clock.wallStartSet = true;
  r.random = {1, 2, 3, 4};
  r.screenWidth = 540;
  r.screenHeight = 960;
  r.interactiveAds = true;
  r.adsMode = "never";
  r.publicKey = std::string(32, '\x5A');
  r.clock.wallStartMillis = 321;
  r.carried = "{\"calendar\": {\"windowOpen\": false}}";
  r.prefs = "{\"ints\": {\"HighestScore\": 3}}";
  r.frameTimes.assign(120, 1 / 60.f);
  r.inputs.push_back({3, InputFrame::PressAt({10, 20}), false, false});
  r.inputs.push_back({4, InputFrame::ReleaseAt({10, 20}), true, true});
  r.resizes.push_back({50, 600, 1000});
  // The negative lead here and the negative second step below show that signs survive the round
  // trip. The first step, 10800000 ms, is three hours forward.
  r.clock.wallLeadMillis = -250;
  r.wallSteps = {{0, 10800000}, {7, -400}};
  r.outcome = {7, 3, {1, 2, 3}};
  return r;
}

TEST(ReplayFormatTest, WhatIsWrittenReadsBackTheSame) {
  Replay r = SmallReplay();
  ReplayFormat::Decoded d = ReplayFormat::Decode(ReplayFormat::Encode(r));
  ASSERT_TRUE(d.replay) << d.error;
  EXPECT_EQ(d.replay->carried, r.carried);
  EXPECT_EQ(d.replay->prefs, r.prefs);
  EXPECT_EQ(d.replay->frameTimes, r.frameTimes);
  // Asserted rather than expected, since the lines below index both inputs.
  ASSERT_EQ(d.replay->inputs.size(), 2u);
  EXPECT_TRUE(d.replay->inputs[0].input.pointerPressed);
  EXPECT_EQ(d.replay->inputs[0].input.pointerPosition.y, 20);
  EXPECT_TRUE(d.replay->inputs[1].pauseChanged && d.replay->inputs[1].paused);
  EXPECT_EQ(d.replay->resizes[0].width, 600);
  EXPECT_EQ(d.replay->clock.wallStart, r.clock.wallStart);
  EXPECT_EQ(d.replay->clock.wallStartMillis, 321);
  EXPECT_EQ(d.replay->clock.wallLeadMillis, -250);
  ASSERT_EQ(d.replay->wallSteps.size(), 2u);
  EXPECT_EQ(d.replay->wallSteps[0].milliseconds, 10800000);
  EXPECT_EQ(d.replay->wallSteps[1].frame, 7u);
  // SmallReplay never sets simulatedAds, so this also checks that its default comes back.
  EXPECT_TRUE(d.replay->simulatedAds && d.replay->interactiveAds);
  EXPECT_EQ(d.replay->adsMode, "never");
  EXPECT_EQ(d.replay->publicKey, r.publicKey);
  EXPECT_EQ(d.replay->random.w, 4u);
  EXPECT_EQ(d.replay->outcome.score, 7);
}

// Tries every proper prefix, from the empty file to one lacking only its last byte. Each must give
// no replay and also an error text, so a caller always has something to show.
TEST(ReplayFormatTest, EveryCutShortFileIsRefused) {
  std::string bytes = ReplayFormat::Encode(SmallReplay());
  for (size_t n = 0; n < bytes.size(); ++n) {
    ReplayFormat::Decoded d = ReplayFormat::Decode(std::string_view(bytes).substr(0, n));
    EXPECT_FALSE(d.replay) << "cut at " << n;
    EXPECT_FALSE(d.error.empty()) << "cut at " << n;
  }
}

struct Refusal {
  const char* name;
  // Changes the encoded bytes in place and may also change their length. A plain function pointer
  // is enough because the lambdas in the table capture nothing.
  void (*damage)(std::string& bytes);
  const char* expect;  // part of the line that explains it
};

// Byte offsets of the fixed header: magic 4, format 2, version length 1, version.
size_t AfterVersion() { return 7 + std::strlen(SWITCHBACK_VERSION); }
// Clock 49, generator 16, screen 8, adverts 2 + mode, the key 1 + 32, then the carried state and
// two files, each after its length.
size_t KeyAt() { return AfterVersion() + 49 + 16 + 8 + 2 + SmallReplay().adsMode.size(); }
// Skips the key's length byte and its 32 bytes, landing on the carried state's four-byte length.
size_t CarriedAt() { return KeyAt() + 1 + 32; }
// The carried state is 35 characters here, so this lies 4 + 35 = 39 bytes after CarriedAt.
size_t PrefsAt() { return CarriedAt() + 4 + SmallReplay().carried.size(); }
// The last 4 is the length of the second data file, which is empty in SmallReplay and so adds no
// bytes of its own.
size_t FrameCountAt() { return PrefsAt() + 4 + SmallReplay().prefs.size() + 4; }

// Overwrites four bytes in the host's byte order. The offset need not be aligned, hence memcpy,
// and the string does not grow, so all four bytes must already exist.
void PutU32(std::string& bytes, size_t at, uint32_t v) { std::memcpy(bytes.data() + at, &v, 4); }

// The same file as another build would write it, checksum and all.
std::string WithVersion(const std::string& bytes, std::string version) {
  // Decoding and encoding again gives the new version a matching length and checksum, so the
  // refusal comes from the version itself. The input must be a valid replay, as the result is
  // dereferenced directly.
  Replay r = *ReplayFormat::Decode(bytes).replay;
  r.version = std::move(version);
  return ReplayFormat::Encode(r);
}

// GoogleTest finds this by argument-dependent lookup and prints the case's name in place of the
// struct's raw bytes.
void PrintTo(const Refusal& r, std::ostream* os) { *os << r.name; }

class ReplayRefusalTest : public testing::TestWithParam<Refusal> {};

TEST_P(ReplayRefusalTest, NamesWhatIsWrong) {
  std::string bytes = ReplayFormat::Encode(SmallReplay());
  GetParam().damage(bytes);
  ReplayFormat::Decoded d = ReplayFormat::Decode(bytes);
  EXPECT_FALSE(d.replay);
  EXPECT_NE(d.error.find(GetParam().expect), std::string::npos) << d.error;
  EXPECT_TRUE(utf8::IsValid(d.error)) << "the line goes into JSON as it is";
}

// Each entry does one kind of damage and names the check that must catch it. The sign case
// overwrites the top byte of the first frame time: 1/60 is 0x3C888889 as a float, and 0xBF there
// makes it about -1.07. The flipped byte is 400 into the frame times, the lowest byte of frame
// 100, so the time stays plausible and only the checksum can tell. A count of 100000 is within the
// frame limit but needs 400000 bytes, far more than the file has.
const Refusal kRefusals[] = {
    {"NotAReplay", [](std::string& b) { b[0] = 'X'; }, "not a replay"},
    {"AnotherFormat", [](std::string& b) { b[4] = 9; }, "replay format 9"},
    {"AnotherBuild", [](std::string& b) { b = WithVersion(b, "9.9.9"); }, "recorded by switchback 9.9.9"},
    {"AVersionThatIsNotText", [](std::string& b) { b = WithVersion(b, "\xFF.1.0"); }, "recorded by switchback \xEF\xBF\xBD.1.0"},
    // A damaged version byte is damage, not another build: the checksum is checked before the text is read.
    {"ADamagedVersion", [](std::string& b) { b[7] = static_cast<char>(0xFF); }, "checksum"},
    {"AKeyOfAnotherSize", [](std::string& b) { b[KeyAt()] = 31; }, "is not 32 bytes"},
    {"TooManyFrames", [](std::string& b) { PutU32(b, FrameCountAt(), ReplayFormat::kMaxFrames + 1); }, "too many frames"},
    {"FramesBeyondTheFile", [](std::string& b) { PutU32(b, FrameCountAt(), 100000); }, "truncated in the frame times"},
    {"AHugeCarriedState", [](std::string& b) { PutU32(b, CarriedAt(), 1u << 30); }, "oversized carried state"},
    {"AHugeDataFile", [](std::string& b) { PutU32(b, PrefsAt(), 1u << 30); }, "oversized data files"},
    {"ANegativeFrameTime", [](std::string& b) { b[FrameCountAt() + 4 + 3] = static_cast<char>(0xBF); }, "frame time"},
    {"OneByteFlipped", [](std::string& b) { b[FrameCountAt() + 4 + 400] ^= 1; }, "checksum"},
    {"BytesAfterTheEnd", [](std::string& b) { b += "x"; }, "after the checksum"},
    {"Oversized", [](std::string& b) { b.resize(ReplayFormat::kMaxReplayBytes + 1); }, "too large"},
};
// The case names become part of the test names, so they must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Damage, ReplayRefusalTest, testing::ValuesIn(kRefusals),
                         [](const testing::TestParamInfo<Refusal>& p) { return std::string(p.param.name); });

// Files recorded by earlier builds, before the wall clock had steps (format 1) and before runs were
// keyed (formats 1 and 2): they load as unkeyed runs.
struct OldFile {
  const char* name;
  const char* file;
  // True for format 1 alone, whose lead must load as zero and whose list of steps must load empty.
  bool beforeWallSteps;
};

class OldReplayFormatTest : public testing::TestWithParam<OldFile> {};

TEST_P(OldReplayFormatTest, StillLoadsAsAnUnkeyedRun) {
  // The old files are found relative to the assets folder: its parent holds the fuzz corpus, so
  // the test fails if either folder moves or these samples are dropped from the corpus.
  std::filesystem::path old =
      std::filesystem::path(SWITCHBACK_ASSETS_DIR).parent_path() / "fuzz/corpus/replay_format" / GetParam().file;
  ReplayFormat::Decoded d = ReplayFormat::ReadFile(old, "");
  ASSERT_TRUE(d.replay) << d.error;
  EXPECT_TRUE(d.replay->publicKey.empty());
  if (GetParam().beforeWallSteps) {
    EXPECT_EQ(d.replay->clock.wallLeadMillis, 0);
    EXPECT_TRUE(d.replay->wallSteps.empty());
  }
  // Guards against an old file that loads without error but yields no run.
  EXPECT_FALSE(d.replay->frameTimes.empty());
}

const OldFile kOldFiles[] = {
    {"Format1", "short_run.replay", true},
    {"Format2", "short_run_format2.replay", false},
};
INSTANTIATE_TEST_SUITE_P(Earlier, OldReplayFormatTest, testing::ValuesIn(kOldFiles),
                         [](const testing::TestParamInfo<OldFile>& p) { return std::string(p.param.name); });

TEST(ReplayFormatTest, AnOversizedFileIsRefusedUnread) {
  TempFolder temp;
  std::filesystem::path file = temp / "huge.replay";
  TempFolder::WriteText(file, "SBRP");
  // Grows the four-byte file to one byte past the limit, without the test having to build that
  // much content in memory.
  std::filesystem::resize_file(file, ReplayFormat::kMaxReplayBytes + 1);
  ReplayFormat::Decoded d = ReplayFormat::ReadFile(file);
  EXPECT_FALSE(d.replay);
  EXPECT_NE(d.error.find("too large"), std::string::npos) << d.error;
}

}  // namespace
}  // namespace sb::test
