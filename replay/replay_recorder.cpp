/*
 * Stores each frame's time and input before the session plays it, and closes the recording when
 * the run ends. Attach copies the config's settings and installs the hook through which a load
 * calls BeginRun, which captures the starting state. NotePause and NoteWallClockStep leave notes
 * that the next Frame files under its own index. A run ends in Frame, once the player is dead, or
 * through EndRunInProgress, and EndRun then decides whether to write the file and calls the
 * listener.
 */
#include "replay/replay_recorder.h"

#include "gameplay/player_script.h"
#include "engine/data_folders.h"
#include "engine/file_system.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/preference_store.h"
#include "engine/random.h"
#include "engine/screen.h"
#include "engine/time.h"
#include "engine/transform.h"
#include "progress/player_data.h"
#include "replay/replay_format.h"
#include "signing/run_salt.h"

namespace sb {

namespace {
// An hour of frames before the buffer grows; runs are far shorter.
constexpr size_t kReservedFrames = 1u << 18;
constexpr size_t kReservedInputs = 1u << 14;
constexpr const char* kPrefsFile = "prefs.json";
}  // namespace

ReplayRecorder::ReplayRecorder() {
  current_.frameTimes.reserve(kReservedFrames);
  current_.inputs.reserve(kReservedInputs);
  current_.resizes.reserve(64);
  current_.wallSteps.reserve(kReservedInputs);
}

std::filesystem::path ReplayRecorder::BestRunPath() { return DataFolders::Data() / "best_run.replay"; }

void ReplayRecorder::Attach(SessionConfig& config) {
  current_.simulatedAds = config.simulatedAds;
  current_.interactiveAds = config.interactiveAds;
  current_.adsMode = config.adsMode.value_or("");
  // The key the session plays with: none where it cannot be keyed (see GameSession).
  current_.publicKey = RunSalt::Of(config.playerKey) ? config.playerKey : "";
  // The hook keeps this recorder's address, so the recorder must outlive the loads of the session.
  // BeginRun leaves the settings above alone, so they hold from run to run.
  config.beforeLoad = [this](GameSession& session) { BeginRun(session); };
}

void ReplayRecorder::BeginRun(GameSession& session) {
  current_.version = SWITCHBACK_VERSION;
  current_.clock = Time::Save();
  current_.random = Random::GetState();
  current_.screenWidth = Screen::Width();
  current_.screenHeight = Screen::Height();
  // A file that can't be read is kept as empty text, for which ReplayPlayer writes no file.
  current_.prefs = files::ReadAll(DataFolders::Data() / kPrefsFile).value_or("");
  current_.save = files::ReadAll(PlayerData::SavePath()).value_or("");
  current_.carried = session.Carried();
  current_.frameTimes.clear();
  current_.inputs.clear();
  current_.resizes.clear();
  current_.wallSteps.clear();
  current_.outcome = {};
  // Taken at the load, so EndRun compares with the best from before this run even if the stored
  // value changes meanwhile.
  priorBest_ = PlayerPrefs::GetInt("HighestScore", 0);
  recording_ = true;
  tooLong_ = false;
}

void ReplayRecorder::NotePause(bool paused) {
  pausePending_ = true;
  paused_ = paused;
}

// Steps add up to one entry a frame: 500 and then -200 are recorded as 300.
void ReplayRecorder::NoteWallClockStep(int64_t milliseconds) { pendingWallStep_ += milliseconds; }

void ReplayRecorder::Frame(GameSession& session, float dt, const InputFrame& input,
                           const std::function<void()>& draw) {
  if (recording_ && current_.frameTimes.size() >= ReplayFormat::kMaxFrames) {
    recording_ = false;  // too long to keep: this run goes unrecorded
    tooLong_ = true;
  }
  if (recording_) {
    // Taken before the push, so it is the zero-based index ReplayPlayer::Step compares with its
    // own.
    auto frame = static_cast<uint32_t>(current_.frameTimes.size());
    current_.frameTimes.push_back(dt);
    // Other frames get no entry, and the re-play gives them a default InputFrame.
    if (input.pointerPressed || input.pointerReleased || input.keyTap || input.backKey || input.quit || pausePending_)
      current_.inputs.push_back({frame, input, pausePending_, paused_});
    const ReplayResize& last = current_.resizes.empty()
                                   ? ReplayResize{0, current_.screenWidth, current_.screenHeight}
                                   : current_.resizes.back();
    if (Screen::Width() != last.width || Screen::Height() != last.height)
      if (current_.resizes.size() < ReplayFormat::kMaxResizes)
        current_.resizes.push_back({frame, Screen::Width(), Screen::Height()});
    if (pendingWallStep_ != 0) current_.wallSteps.push_back({frame, pendingWallStep_});
  }
  // Cleared even when nothing is recorded, so a note made outside a recording can't slip into a
  // later run.
  pausePending_ = false;
  pendingWallStep_ = 0;
  session.Frame(dt, input, draw);
  PlayerScript* player = PlayerScript::Instance();
  if (recording_ && player && player->isDead) EndRun();
}

void ReplayRecorder::EndRunInProgress(GameSession& session, float dt) {
  PlayerScript* player = PlayerScript::Instance();
  if (!recording_ || !player || player->isDead) return;
  PlayState state = player->GetPlayState();
  if (state == PlayState::MAINMENU || state == PlayState::GAMEOVER) return;
  InputFrame quit;
  quit.quit = true;
  // Going through Frame stores the quit as an input. If the player is dead after it, Frame has
  // already called EndRun and cleared recording_, so the run isn't ended twice.
  Frame(session, dt, quit);
  if (recording_) EndRun();  // a frame too many to keep, say: what was played still counts here
}

ReplayOutcome ReplayRecorder::OutcomeNow() {
  PlayerScript* player = PlayerScript::Instance();
  if (!player) return {};
  return {player->ScoreNum, player->diamondNum, player->transform().position()};
}

Replay ReplayRecorder::RunSoFar() const {
  Replay run = current_;
  if (recording_) run.outcome = OutcomeNow();
  return run;
}

void ReplayRecorder::EndRun() {
  recording_ = false;
  current_.outcome = OutcomeNow();
  // Copied, not moved, so current_ keeps its reserved buffers for the next run.
  lastRun_ = current_;
  // A tie doesn't replace the kept file: with a prior best of 50, a score of 50 is written only if
  // no file exists.
  bool best = current_.outcome.score > priorBest_ || (current_.outcome.score > 0 && !files::Exists(BestRunPath()));
  if (best && files::WriteAtomic(BestRunPath(), ReplayFormat::Encode(current_)))
    Log::Info("Best run's replay kept in " + BestRunPath().string());
  if (onRunEnded) onRunEnded(current_);
}

}  // namespace sb
