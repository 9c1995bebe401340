/*
 * Runs the audio manager in a small scene with a three-clip table and checks playback, pitch, log
 * lines and the stored mute flag through the sources it makes. Tests go through Start(), which
 * builds the manager, listens for the mute announcement and runs one frame; a stored flag must be
 * written before that, because the first frame acts on it. The preference store, the mute event
 * and the score event are static, so they outlive a test, and the fixture's constructor and
 * destructor keep one test's flag and handler from reaching the next.
 */
#include "audio/audio_manager.h"

#include <gtest/gtest.h>

#include <optional>

#include "gameplay/player_script.h"
#include "tests/engine/log_capture.h"
#include "tests/engine/scene_fixture.h"
#include "engine/assets.h"
#include "engine/audio.h"
#include "engine/event.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/preference_store.h"
#include "engine/scene.h"
#include "engine/silent_audio.h"

namespace sb {
namespace {

AudioClipPtr Clip(const char* file) {
  return std::make_shared<AudioClip>(AudioClip{file, Assets::Path(std::string("sounds/") + file).string()});
}

class AudioManagerTest : public test::SceneFixture {
 protected:
  AudioManagerTest() { PlayerPrefs::Close(); }
  ~AudioManagerTest() override {
    // The handler subscribed in Start() writes to this fixture, so it has to go before the fixture
    // does.
    AudioManager::AudioMuted().Unsubscribe(mutedToken);
    PlayerPrefs::Close();
  }

  // A manager with the game's table (no RewardCollected entry), run to its first frame.
  AudioManager* Start(std::vector<Sound> extra = {}) {
    scene.BeginBuild();
    GameObject* o = scene.CreateObject("AudioManager");
    manager = o->AddComponent<AudioManager>();
    // The event and the table are filled in before EndBuild, so the manager never runs with half
    // of them.
    manager->scoreSteps = &PlayerScript::ScoreMultipleOfFifty();
    manager->sounds = {
        {ClipNames::Diamond, Clip("diamond.wav"), 1, 1, nullptr, false},
        {ClipNames::Background, Clip("background.wav"), 1, 1, nullptr, true},
        {ClipNames::Fall, Clip("fall.wav"), 1, 1, nullptr, false},
    };
    // Extra entries follow the three standard ones, so the first extra is sounds[3].
    for (Sound& s : extra) manager->sounds.push_back(s);
    scene.EndBuild();
    // Subscribed before the first frame: the one announcement is made there, and a later
    // subscriber would miss it.
    mutedToken = AudioManager::AudioMuted().Subscribe([this](int flag) { announced = flag; });
    Frame();
    return manager;
  }
  // Gives the source of the first entry with this name, or null when the table has none, as for
  // RewardCollected.
  AudioSource* Source(ClipNames name) {
    for (Sound& s : manager->sounds)
      if (s.clipName == name) return s.audioSource;
    return nullptr;
  }

  AudioManager* manager = nullptr;
  // Empty means nothing was announced since the last reset, which a plain int could not tell from
  // an announced 0.
  std::optional<int> announced;
  EventToken mutedToken;
};

struct MuteCase {
  // Empty leaves the key unwritten, as for a player who never touched the setting.
  std::optional<int> stored;
  int announced;
  bool musicPlays;
};

class MuteFlagTest : public AudioManagerTest, public testing::WithParamInterface<MuteCase> {};

TEST_P(MuteFlagTest, StoredFlagDecidesWhetherMusicStartsAndIsAnnouncedOnce) {
  if (GetParam().stored) PlayerPrefs::SetInt("isMuteFlag", *GetParam().stored);
  Start();
  EXPECT_EQ(announced, GetParam().announced);
  EXPECT_EQ(Source(ClipNames::Background)->isPlaying(), GetParam().musicPlays);
  announced.reset();
  Frame();
  EXPECT_FALSE(announced) << "announced only on the first frame";
}

// Only a stored 1 silences the music. A stored 2 is announced unchanged as 2, yet the music
// starts.
INSTANTIATE_TEST_SUITE_P(Flags, MuteFlagTest,
                         testing::Values(MuteCase{std::nullopt, 0, true}, MuteCase{0, 0, true}, MuteCase{1, 1, false},
                                         MuteCase{2, 2, true}));

TEST_F(AudioManagerTest, MutePausesEverythingAndUnMuteRestartsOnlyTheMusic) {
  Start();
  manager->Play(ClipNames::Diamond);
  ASSERT_TRUE(Source(ClipNames::Diamond)->isPlaying());
  manager->Mute();
  // The default of -1 is neither flag value, so a key that was never written fails the check here
  // and below.
  EXPECT_EQ(PlayerPrefs::GetInt("isMuteFlag", -1), 1);
  EXPECT_FALSE(Source(ClipNames::Diamond)->isPlaying());
  EXPECT_FALSE(Source(ClipNames::Background)->isPlaying());
  manager->Play(ClipNames::Fall);
  EXPECT_FALSE(Source(ClipNames::Fall)->isPlaying()) << "nothing plays while muted";
  manager->UnMute();
  EXPECT_EQ(PlayerPrefs::GetInt("isMuteFlag", -1), 0);
  EXPECT_TRUE(Source(ClipNames::Background)->isPlaying());
  EXPECT_FALSE(Source(ClipNames::Diamond)->isPlaying());
}

// The page installs its sound device after its first frame: the music started before then plays on
// there, and a one-shot that was still sounding is not started again.
TEST_F(AudioManagerTest, ADeviceInstalledLaterTakesOverTheMusicButNoOneShot) {
  Start();
  manager->Play(ClipNames::Diamond);
  ASSERT_TRUE(Source(ClipNames::Background)->isPlaying());
  ASSERT_TRUE(Source(ClipNames::Diamond)->isPlaying());
  SilentAudio device;
  Audio::SetBackend(&device);
  EXPECT_FALSE(Source(ClipNames::Background)->isPlaying()) << "the music stays behind unless moved";
  for (Sound& s : manager->sounds) s.audioSource->MoveToInstalledBackend();
  EXPECT_TRUE(Source(ClipNames::Background)->isPlaying());
  EXPECT_FALSE(Source(ClipNames::Diamond)->isPlaying());
  Audio::SetBackend(nullptr);
}

TEST_F(AudioManagerTest, AMissingNameIsOneWarningAndNothingElse) {
  Start();
  // Capturing starts after Start(), so the count of two is one warning from Play and one from
  // IncreasePitch.
  test::LogCapture log;
  manager->Play(ClipNames::RewardCollected);
  manager->IncreasePitch(0.5f, ClipNames::RewardCollected);
  ASSERT_EQ(log.Count(LogLevel::Warning), 2u);
  EXPECT_EQ(log.lines[0].text, "Sound: RewardCollected ,not found!");
  // An unknown name must not fall back to changing the music's pitch.
  EXPECT_FLOAT_EQ(Source(ClipNames::Background)->pitch(), 1.0f);
}

struct PitchCase {
  float from;
  float expected;
};

class PitchBoundTest : public AudioManagerTest, public testing::WithParamInterface<PitchCase> {};

TEST_P(PitchBoundTest, RisesOnlyFromAPitchAtOrBelowTheBoundInDoublePrecision) {
  Start();
  Source(ClipNames::Background)->SetPitch(GetParam().from);
  manager->IncreasePitch(0.001f, ClipNames::Background);
  // Compared exactly, since the expected values are the same float sums and a refused rise must
  // leave the pitch untouched.
  EXPECT_EQ(Source(ClipNames::Background)->pitch(), GetParam().expected);
}

// The bound is tested before the step and does not clamp the result: 1.1995 is below 1.2, so it
// rises to about 1.2005, and from there the next call changes nothing.
INSTANTIATE_TEST_SUITE_P(Bound, PitchBoundTest,
                         testing::Values(PitchCase{1.0f, 1.0f + 0.001f}, PitchCase{1.1995f, 1.1995f + 0.001f},
                                         PitchCase{1.2005f, 1.2005f},
                                         // 1.2f widens to 1.2000000476837158, just above the bound.
                                         PitchCase{1.2f, 1.2f}));

TEST_F(AudioManagerTest, EveryFiftyPointsRaisesTheMusicUnlessMuted) {
  Start();
  // Reaches the manager through the scoreSteps event set in Start(); one raise adds 0.001 to the
  // pitch of 1.
  PlayerScript::ScoreMultipleOfFifty().Raise();
  EXPECT_FLOAT_EQ(Source(ClipNames::Background)->pitch(), 1.001f);
  manager->Mute();
  PlayerScript::ScoreMultipleOfFifty().Raise();
  EXPECT_FLOAT_EQ(Source(ClipNames::Background)->pitch(), 1.001f);
}

// Three standard entries and one extra give four sources. The reward sound is looked up by the
// Diamond name and the search ends at sounds[0], so the duplicate at sounds[3] stays silent.
TEST_F(AudioManagerTest, DuplicateNamesCreateBothSourcesButOnlyTheFirstPlays) {
  Start({{ClipNames::Diamond, Clip("reward.wav"), 1, 1, nullptr, false}});
  ASSERT_EQ(manager->audioSources.size(), 4u);
  manager->PlayRewardSound(7);
  EXPECT_TRUE(manager->sounds[0].audioSource->isPlaying());
  EXPECT_FALSE(manager->sounds[3].audioSource->isPlaying());
}

}  // namespace
}  // namespace sb
