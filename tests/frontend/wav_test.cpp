/*
 * Feeds WavReader files built in memory by MakeWav: good ones must come back with the same
 * samples, and damaged or unsupported ones must be refused with an error text. Loading from disk
 * is tested apart, with a missing file and with the game's own sounds. Both parameter tables start
 * from the same samples, so a case differs from a plain file just in what its name says.
 */
#include "frontend/wav_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/log.h"
#include "tests/frontend/wav_bytes.h"

namespace sb {
namespace {

using test::MakeWav;
using test::WavSpec;

// Holds both ends of the 16-bit range and small negatives, so a mistake in sign or byte order
// shows. The count of eight is what the expected frames rest on: 8 in mono, 4 in stereo.
const std::vector<int16_t> kSamples = {0, 1, -1, 32767, -32768, 1234, -4321, 7};

struct GoodCase {
  const char* name;
  WavSpec shape;
  int channels;
  size_t frames;
};

class WavGood : public testing::TestWithParam<GoodCase> {};

TEST_P(WavGood, DecodesEverySample) {
  std::string error;
  std::optional<WavData> wav = WavReader::Parse(MakeWav(GetParam().shape), error);
  ASSERT_TRUE(wav) << error;
  EXPECT_EQ(wav->channels, GetParam().channels);
  EXPECT_EQ(wav->sampleRate, static_cast<int>(GetParam().shape.rate));
  EXPECT_EQ(wav->Frames(), GetParam().frames);
  // Samples stay interleaved as in the file, so stereo compares with the same flat list.
  EXPECT_EQ(wav->samples, GetParam().shape.samples);
}

// Fills in the samples on a copy, which lets the tables write the unusual fields as a short braced
// list.
WavSpec With(WavSpec shape, std::vector<int16_t> samples) {
  shape.samples = std::move(samples);
  return shape;
}

INSTANTIATE_TEST_SUITE_P(
    Files, WavGood,
    testing::Values(GoodCase{"Mono", With({}, kSamples), 1, 8},
                    GoodCase{"Stereo", With({.channels = 2, .rate = 22050}, kSamples), 2, 4},
                    // An odd-sized chunk is padded; the reader must step over the pad byte.
                    GoodCase{"OddChunkBeforeData", With({.chunkBeforeData = "LISTabc"}, kSamples), 1, 8},
                    GoodCase{"Extensible", With({.extensible = true}, kSamples), 1, 8}),
    [](const testing::TestParamInfo<GoodCase>& p) { return p.param.name; });

struct BadCase {
  const char* name;
  std::string bytes;
};

class WavBad : public testing::TestWithParam<BadCase> {};

TEST_P(WavBad, IsRefusedWithAReason) {
  std::string error;
  EXPECT_FALSE(WavReader::Parse(GetParam().bytes, error));
  // A refusal without a reason would leave the log with nothing to say.
  EXPECT_FALSE(error.empty());
}

std::string Good() { return MakeWav(With({}, kSamples)); }

std::string Cut(const std::string& bytes, size_t keep) { return bytes.substr(0, keep); }

// The data chunk itself is whole, with 8 zero bytes, so the missing format is the one reason to
// refuse.
std::string WithoutFormat() {
  std::string body = "WAVE";
  test::PutChunk(body, "data", std::string(8, '\0'));
  std::string file = "RIFF";
  test::PutU32(file, static_cast<uint32_t>(body.size()));
  return file + body;
}

// The cuts follow the layout of the 60-byte good file: RIFF header 0 to 11, format chunk 12 to 35
// with its body from 20, data chunk from 36 with its samples from 44. Keeping 30 bytes thus ends
// inside the format body, and 57 inside the samples. PartFrame has three samples for two channels,
// one and a half frames. WrongBlockSize states 3 bytes where mono 16-bit needs 2. ThreeChannels
// has six samples, two whole frames, so only the channel count is at fault.
std::vector<BadCase> BadCases() {
  const std::string good = Good();
  return {
      {"Empty", ""},
      {"NotRiff", "RIFX" + good.substr(4)},
      {"NotWave", good.substr(0, 8) + "AVI " + good.substr(12)},
      {"Garbage", std::string(200, '\x5A')},
      {"CutInsideTheHeader", Cut(good, 10)},
      {"CutInsideTheFormat", Cut(good, 30)},
      {"CutBeforeTheData", Cut(good, 36)},
      {"CutInsideTheData", Cut(good, good.size() - 3)},
      {"NoFormatChunk", WithoutFormat()},
      {"NoDataChunk", Cut(good, 36) + "LIST" + std::string("\x04\0\0\0abcd", 8)},
      {"NoSamples", MakeWav({})},
      {"EightBit", MakeWav(With({.bits = 8}, kSamples))},
      {"FloatSamples", MakeWav(With({.format = 3, .bits = 32}, kSamples))},
      {"ExtensibleFloat", MakeWav(With({.format = 3, .extensible = true}, kSamples))},
      {"ThreeChannels", MakeWav(With({.channels = 3}, {1, 2, 3, 4, 5, 6}))},
      {"ZeroRate", MakeWav(With({.rate = 0}, kSamples))},
      {"WrongBlockSize", MakeWav(With({.blockAlign = 3}, kSamples))},
      {"PartFrame", MakeWav(With({.channels = 2}, {1, 2, 3}))},
  };
}

INSTANTIATE_TEST_SUITE_P(Files, WavBad, testing::ValuesIn(BadCases()),
                         [](const testing::TestParamInfo<BadCase>& p) { return p.param.name; });

TEST(WavLoad, MissingFileLogsOneError) {
  int errors = 0;
  // Captures the local counter by reference, so ResetSink must run before the test ends.
  Log::SetSink([&](LogLevel level, std::string_view) { errors += level == LogLevel::Error; });
  EXPECT_FALSE(WavReader::Load("/nonexistent/sound.wav"));
  Log::ResetSink();
  EXPECT_EQ(errors, 1);
}

// The shipped sounds, as the generator wrote them.
TEST(WavLoad, ShippedSoundsAreShortMonoClips) {
  struct Sound {
    const char* file;
    float minSeconds, maxSeconds;
  };
  // The bounds are in seconds and inclusive; a replaced sound has to stay within its row or the
  // row must change with it.
  const Sound sounds[] = {{"diamond.wav", 0.15f, 0.4f},  {"speed_up.wav", 0.3f, 0.5f},
                          {"slow_down.wav", 0.3f, 0.5f}, {"fall.wav", 0.6f, 1.0f},
                          {"reward.wav", 0.4f, 0.8f},    {"background.wav", 8.0f, 16.0f}};
  for (const Sound& s : sounds) {
    SCOPED_TRACE(s.file);
    std::optional<WavData> wav = WavReader::Load(std::string(SWITCHBACK_SOURCE_DIR) + "/assets/sounds/" + s.file);
    // Stops the test here if a file does not load, since the lines below dereference wav.
    ASSERT_TRUE(wav);
    EXPECT_EQ(wav->channels, 1);
    EXPECT_TRUE(wav->sampleRate == 44100 || wav->sampleRate == 22050);
    EXPECT_GE(wav->Seconds(), s.minSeconds);
    EXPECT_LE(wav->Seconds(), s.maxSeconds);
  }
}

}  // namespace
}  // namespace sb
