/*
 * Tests playback in three settings. Without a device, time moves by Advance alone, so scripts of
 * steps can check exactly when a voice ends. With OpenAL writing to a wave file, the same calls
 * drive real sources on the device's own clock. Last, a child process with no device to open must
 * print one warning and nothing else.
 */
#include "frontend/openal_audio.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/log.h"
#include "tests/frontend/wav_bytes.h"
#include "engine/device.h"

namespace sb {
namespace {

namespace fs = std::filesystem;

// Half a second of sound at a low rate keeps the file tiny.
constexpr uint32_t kRate = 1000;
// Must match the file written in SetUp: kRate / 2 = 500 samples at 1000 per second last 0.5 s. The
// script timings below are chosen around this length.
constexpr float kClipSeconds = 0.5f;

// Gives each test its own audio object with one loaded clip and one voice already set to it. The
// process id in the folder name keeps test processes running side by side apart.
class SilentAudio : public testing::Test {
 protected:
  void SetUp() override {
    folder = fs::temp_directory_path() / ("sb_audio_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    // The temporary stream closes at the end of this statement, so the whole file is on disk
    // before LoadClip reads it.
    std::ofstream(folder / "half.wav", std::ios::binary)
        << test::MakeWav({.rate = kRate, .samples = std::vector<int16_t>(kRate / 2, 100)});
    clip = audio.LoadClip((folder / "half.wav").string());
    // Zero means no clip. A fatal failure in SetUp also keeps the test body from running with an
    // unusable voice.
    ASSERT_NE(clip, 0u);
    voice = audio.CreateVoice();
    audio.SetClip(voice, clip);
  }
  void TearDown() override { fs::remove_all(folder); }

  fs::path folder;
  OpenAlAudio audio{OpenAlAudio::Device::None};
  ClipId clip = 0;
  VoiceId voice = 0;
};

TEST_F(SilentAudio, ClipsLoadOncePerPath) {
  EXPECT_EQ(audio.LoadClip((folder / "half.wav").string()), clip);
  EXPECT_NEAR(audio.ClipLength(clip), kClipSeconds, 1e-6f);
  EXPECT_EQ(audio.ClipLength(0), 0.0f);
  // One clip has been loaded, so clip + 1 is an id that was not handed out; like 0, it has no
  // length.
  EXPECT_EQ(audio.ClipLength(clip + 1), 0.0f);
}

TEST_F(SilentAudio, BadFilesGiveNoClip) {
  // 40 bytes end just after the "data" id: 12 for the RIFF header, 24 for the format chunk and 4
  // for the id, with the chunk's size missing.
  std::ofstream(folder / "cut.wav", std::ios::binary) << test::MakeWav({.samples = {1, 2, 3, 4}}).substr(0, 40);
  int errors = 0;
  // The sink holds a reference to the local counter, so it has to be reset before the test
  // returns. The comparison adds 1 for an error and 0 for other levels.
  Log::SetSink([&](LogLevel level, std::string_view) { errors += level == LogLevel::Error; });
  EXPECT_EQ(audio.LoadClip((folder / "cut.wav").string()), 0u);
  EXPECT_EQ(audio.LoadClip((folder / "missing.wav").string()), 0u);
  Log::ResetSink();
  EXPECT_EQ(errors, 2);
}

enum class Op { Play, Pause, Stop, Loop, Pitch2, Advance };

// One call on the voice and what IsPlaying must say right after it. Ops other than Advance ignore
// seconds.
struct Step {
  Op op;
  float seconds;  // for Advance
  bool playingAfter;
};

struct Script {
  const char* name;
  std::vector<Step> steps;
};

// Adds the parameter through WithParamInterface because SilentAudio already derives from
// testing::Test; TestWithParam would bring in a second Test base.
class SilentAudioScript : public SilentAudio, public testing::WithParamInterface<Script> {};

TEST_P(SilentAudioScript, PlaysForTheClipLengthInGameTime) {
  int n = 0;
  for (const Step& s : GetParam().steps) {
    switch (s.op) {
      case Op::Play: audio.Play(voice); break;
      case Op::Pause: audio.Pause(voice); break;
      case Op::Stop: audio.Stop(voice); break;
      case Op::Loop: audio.SetLoop(voice, true); break;
      case Op::Pitch2: audio.SetPitch(voice, 2.0f); break;
      case Op::Advance: audio.Advance(s.seconds); break;
    }
    // Checked after each step without stopping, so one run shows every step that differs, by its
    // index.
    EXPECT_EQ(audio.IsPlaying(voice), s.playingAfter) << "step " << n;
    ++n;
  }
}

// The times are set around the 0.5 s clip. In PlayRestartsWhenPlaying and StopRewinds two advances
// of 0.4 s make 0.8 s, so the voice is still playing at the end only if it went back to the start
// between them. The Pause after Stop must not bring the old position back. At pitch 2 the clip
// lasts 0.25 s, which 0.3 s passes; the loop's 1.7 s spans more than three rounds.
INSTANTIATE_TEST_SUITE_P(
    Scripts, SilentAudioScript,
    testing::Values(
        Script{"EndsAfterItsLength",
               {{Op::Advance, 1, false}, {Op::Play, 0, true}, {Op::Advance, 0.4f, true}, {Op::Advance, 0.2f, false}}},
        Script{"LoopKeepsPlaying", {{Op::Loop, 0, false}, {Op::Play, 0, true}, {Op::Advance, 1.7f, true}}},
        // Resumed from 0.3 s, it has 0.2 s left; restarted it would still play at 0.25 s.
        Script{"PlayResumesWhenPaused",
               {{Op::Play, 0, true},
                {Op::Advance, 0.3f, true},
                {Op::Pause, 0, false},
                {Op::Advance, 5, false},
                {Op::Play, 0, true},
                {Op::Advance, 0.15f, true},
                {Op::Advance, 0.1f, false}}},
        Script{"PlayRestartsWhenPlaying",
               {{Op::Play, 0, true}, {Op::Advance, 0.4f, true}, {Op::Play, 0, true}, {Op::Advance, 0.4f, true}}},
        Script{"StopRewinds",
               {{Op::Play, 0, true},
                {Op::Advance, 0.4f, true},
                {Op::Stop, 0, false},
                {Op::Pause, 0, false},
                {Op::Play, 0, true},
                {Op::Advance, 0.4f, true}}},
        Script{"HigherPitchEndsSooner", {{Op::Pitch2, 0, false}, {Op::Play, 0, true}, {Op::Advance, 0.3f, false}}}),
    [](const testing::TestParamInfo<Script>& p) { return p.param.name; });

TEST_F(SilentAudio, VoicesWithoutAClipOrDestroyedNeverPlay) {
  VoiceId empty = audio.CreateVoice();
  audio.Play(empty);
  EXPECT_FALSE(audio.IsPlaying(empty));
  // 99 is an id that no LoadClip call returned; setting it must leave the voice as silent as
  // having no clip.
  audio.SetClip(empty, 99);
  audio.Play(empty);
  EXPECT_FALSE(audio.IsPlaying(empty));

  audio.Play(voice);
  audio.DestroyVoice(voice);
  EXPECT_FALSE(audio.IsPlaying(voice));
  audio.Play(voice);  // a stale handle is ignored
  EXPECT_FALSE(audio.IsPlaying(voice));
}

TEST_F(SilentAudio, ChangingTheClipStopsTheVoice) {
  audio.Play(voice);
  // Even the same clip counts as a change.
  audio.SetClip(voice, clip);
  EXPECT_FALSE(audio.IsPlaying(voice));
}

// OpenAL Soft's wave-file backend stands in for a sound card, so the device path runs on CI too.
TEST(DeviceAudio, SourcesFollowPlayPauseAndStop) {
  const fs::path folder = fs::temp_directory_path() / ("sb_device_" + std::to_string(::getpid()));
  fs::create_directories(folder);
  std::ofstream(folder / "alsoft.conf") << "[general]\ndrivers = wave\n[wave]\nfile = " << (folder / "out.wav").string()
                                        << "\n";
  ::setenv("ALSOFT_CONF", (folder / "alsoft.conf").c_str(), 1);
  // One second of sound, kRate samples at kRate per second.
  std::ofstream(folder / "tone.wav", std::ios::binary)
      << test::MakeWav({.rate = kRate, .samples = std::vector<int16_t>(kRate, 1000)});
  {
    // The inner scope destroys the audio object before the folder with its output file is removed.
    OpenAlAudio audio;
    if (!audio.HasDevice()) {
      // GTEST_SKIP returns from the test, so the clean-up at the end would not be reached.
      fs::remove_all(folder);
      GTEST_SKIP() << "this OpenAL has no wave-file backend";
    }
    ClipId clip = audio.LoadClip((folder / "tone.wav").string());
    ASSERT_NE(clip, 0u);
    VoiceId voice = audio.CreateVoice();
    audio.SetClip(voice, clip);
    audio.SetVolume(voice, 0.5f);
    audio.SetPitch(voice, 0.0f);  // clamped: OpenAL refuses zero
    audio.Play(voice);
    EXPECT_TRUE(audio.IsPlaying(voice));
    audio.Pause(voice);
    EXPECT_FALSE(audio.IsPlaying(voice));
    audio.Play(voice);
    EXPECT_TRUE(audio.IsPlaying(voice));
    audio.SetSuspended(true);  // the player is away: the device holds the sound
    EXPECT_FALSE(audio.IsPlaying(voice));
    // The voice goes on without another Play, so suspending must remember which voices were
    // playing.
    audio.SetSuspended(false);
    EXPECT_TRUE(audio.IsPlaying(voice));
    audio.SetClip(voice, clip);  // a new clip stops the voice
    EXPECT_FALSE(audio.IsPlaying(voice));
    // Looping keeps the last checks independent of how much real time passes while they run.
    audio.SetLoop(voice, true);
    audio.Play(voice);
    audio.Advance(5.0f);  // the device keeps its own time
    EXPECT_TRUE(audio.IsPlaying(voice));
    audio.Stop(voice);
    EXPECT_FALSE(audio.IsPlaying(voice));
    audio.DestroyVoice(voice);
  }
  ::unsetenv("ALSOFT_CONF");
  fs::remove_all(folder);
}

// What a machine without a sound card prints: OpenAL Soft on ALSA with nothing to open. Run in a
// fresh process, since OpenAL reads its configuration once.
TEST(NoSoundDevice, OneWarningLineAndNothingFromTheSoundLibraries) {
  // This style runs the test program again for the child instead of only forking, which gives
  // OpenAL a process where it has not been set up yet.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const fs::path folder = fs::temp_directory_path() / ("sb_nodevice_" + std::to_string(::getpid()));
  fs::create_directories(folder);
  std::ofstream(folder / "alsoft.conf") << "[general]\ndrivers = alsa\n";
  // An empty configuration defines no devices for ALSA to open.
  std::ofstream(folder / "asound.conf") << "";
  // The child sends stderr to a temporary file, because the exact text must be compared, including
  // what the libraries print themselves. The audio object dies in its own scope, so messages from
  // shutting down count too. The descriptor shares its offset with the file, so ftell gives the
  // number of bytes written. The exit code carries the result: 0 for exactly the one line, 1 for
  // other text, 2 if a device opened after all.
  EXPECT_EXIT(
      {
        ::setenv("ALSOFT_CONF", (folder / "alsoft.conf").c_str(), 1);
        ::setenv("ALSA_CONFIG_PATH", (folder / "asound.conf").c_str(), 1);
        ::unsetenv("ALSOFT_LOGLEVEL");
        std::FILE* seen = std::tmpfile();
        ::dup2(::fileno(seen), STDERR_FILENO);
        bool device = false;
        {
          OpenAlAudio audio;
          device = audio.HasDevice();
        }
        std::fflush(stderr);
        std::string text(static_cast<size_t>(std::ftell(seen)), '\0');
        std::rewind(seen);
        size_t got = std::fread(text.data(), 1, text.size(), seen);
        text.resize(got);
        bool oneLine = text == "[warning] No sound device: the game runs silent\n";
        std::_Exit(device ? 2 : oneLine ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
  fs::remove_all(folder);
}

}  // namespace
}  // namespace sb
