// The headless backend keeps time: a clip plays for its length, music until it stops looping.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/silent_audio.h"
#include "tests/engine/temp_folder.h"

namespace sb {
namespace {

// A WAV header whose data lasts half a second: 500 bytes at 1,000 bytes a second.
std::string HalfSecondWav() {
  auto u32 = [](uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); };
  std::string fmt(16, '\0');
  fmt.replace(8, 4, u32(1000));
  return "RIFF" + u32(0) + "WAVE" + "fmt " + u32(16) + fmt + "data" + u32(500) + std::string(500, '\0');
}

// A clip's length comes from its headers: the first few kilobytes of the file, or further in when
// a long chunk comes before the data.
struct WavCase {
  const char* name;
  std::string bytes;
  float seconds;
};

class WavLengthTest : public testing::TestWithParam<WavCase> {};

TEST_P(WavLengthTest, IsTheDataOverTheByteRate) {
  test::TempFolder folder;
  test::TempFolder::WriteText(folder / "clip.wav", GetParam().bytes);
  SilentAudio audio;
  EXPECT_FLOAT_EQ(audio.ClipLength(audio.LoadClip((folder / "clip.wav").string())), GetParam().seconds);
}

std::string WithChunkBeforeTheData(size_t bytes) {
  std::string wav = HalfSecondWav();
  auto u32 = [](uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); };
  return wav.insert(36, "LIST" + u32(static_cast<uint32_t>(bytes)) + std::string(bytes, 'x'));
}

INSTANTIATE_TEST_SUITE_P(
    Files, WavLengthTest,
    testing::Values(WavCase{"Plain", HalfSecondWav(), 0.5f},
                    WavCase{"ShortChunkBeforeTheData", WithChunkBeforeTheData(100), 0.5f},
                    WavCase{"LongChunkBeforeTheData", WithChunkBeforeTheData(20000), 0.5f},
                    WavCase{"NoDataChunk", HalfSecondWav().substr(0, 36), 0.0f},
                    WavCase{"NotAWav", std::string(5000, 'x'), 0.0f}),
    [](const testing::TestParamInfo<WavCase>& i) { return i.param.name; });

struct VoiceCase {
  const char* name;
  bool loop;
  int unloopAfter;          // the step after which it stops looping (-1: never)
  int playAgainAfter;       // the step after which it is played again (-1: never)
  std::vector<bool> playing;  // after each step of an eighth of a second
};

class SilentVoiceTest : public testing::TestWithParam<VoiceCase> {};

TEST_P(SilentVoiceTest, PlaysForItsClipsLength) {
  const VoiceCase& c = GetParam();
  test::TempFolder folder;
  test::TempFolder::WriteText(folder / "half.wav", HalfSecondWav());
  SilentAudio audio;
  VoiceId voice = audio.CreateVoice();
  audio.SetClip(voice, audio.LoadClip((folder / "half.wav").string()));
  audio.SetLoop(voice, c.loop);
  audio.Play(voice);
  // A second voice, one-shot, that ends first: its end must not stop the first one's clock.
  VoiceId other = audio.CreateVoice();
  audio.SetClip(other, audio.LoadClip((folder / "half.wav").string()));
  audio.Play(other);
  for (size_t step = 0; step < c.playing.size(); ++step) {
    audio.Advance(step == 0 ? 0.375f : 0.125f);
    EXPECT_EQ(audio.IsPlaying(voice), c.playing[step]) << "after step " << step;
    if (static_cast<int>(step) == c.unloopAfter) audio.SetLoop(voice, false);
    if (static_cast<int>(step) == c.playAgainAfter) audio.Play(voice);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Voices, SilentVoiceTest,
    testing::Values(VoiceCase{"OneShotEndsAtItsLength", false, -1, -1, {true, false, false}},
                    VoiceCase{"MusicPlaysOn", true, -1, -1, {true, true, true, true, true, true}},
                    VoiceCase{"MusicThatStopsLoopingEndsAtItsLength", true, 2, -1,
                              {true, true, true, true, true, true, false, false}},
                    VoiceCase{"PlayedAgainOnceEnded", false, -1, 3, {true, false, false, false, true, true, true, false}}),
    [](const testing::TestParamInfo<VoiceCase>& i) { return i.param.name; });

}  // namespace
}  // namespace sb
