/*
 * Plays a game session frame by frame without a window and reports the result as JSON. The
 * constructor turns the options into a session, an optional recorder and an open trace file, then
 * Run calls Step until Finished says stop. Step asks NextInput for one frame's input, passes it to
 * the recorder or straight to the session, and only then advances frame_, which the trace, stats
 * and stop conditions read. A click spans two steps, its second half held in clickPending_ and
 * clickAt_. A trace failure is kept in traceError_, which ends the loop and sets the exit status.
 */
#include "sim/simulator.h"

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstring>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "gameplay/camera_move.h"
#include "gameplay/player_script.h"
#include "gameplay/tile_manager.h"
#include "engine/event.h"
#include "engine/file_system.h"
#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/math.h"
#include "engine/preference_store.h"
#include "engine/scene.h"
#include "engine/time.h"
#include "engine/transform.h"
#include "engine/tween_manager.h"
#include "engine/ui_button.h"
#include "progress/player_data.h"
#include "replay/replay_format.h"
#include "replay/run_rules.h"
#include "ui/ui_manger.h"

namespace sb {

namespace {
// Also the wait before Play is pressed again, and the frames played on after the last allowed
// retry.
constexpr int64_t kRetryDelayFrames = 60;
// Ends an until-dead run whose player never dies, when no frame count was given.
constexpr int64_t kUntilDeadFrameCap = 50'000'000;
}  // namespace

Simulator::Simulator(SimOptions options, World* world) : options_(std::move(options)) {
  SessionConfig config;
  if (options_.dataDir) config.dataDir = *options_.dataDir;
  if (options_.cacheDir) config.cacheDir = *options_.cacheDir;
  config.seed = options_.seed;
  config.playerKey = options_.playerKey;
  config.adsMode = options_.ads;
  // The clock text must already be known to parse: the result is used unchecked.
  if (options_.clock) config.wallClockStart = *ParseLocalClock(*options_.clock);
  config.screenSize = Vec2{static_cast<float>(options_.width), static_cast<float>(options_.height)};
  // The rules verdict in the summary is read from a recording, so it needs the recorder even when
  // no file is written.
  if (options_.recordFile || options_.rules) {
    recorder_ = std::make_unique<ReplayRecorder>();
    recorder_->Attach(config);
  }
  config.ownWorld = world == nullptr;  // one game per simulator, apart from any other in the process
  // Entered before the session is built, so that its constructor already runs in the given world.
  std::optional<WorldScope> given;
  if (world) given.emplace(*world);
  session_ = std::make_unique<GameSession>(config);
  WorldScope playing(session_->world());
  // An explicit frame count wins even with untilDead; with neither, 600 frames, which is 10 s at
  // the default 1/60.
  frameLimit_ = options_.frames.value_or(options_.untilDead ? kUntilDeadFrameCap : 600);
  // A negative game seed wraps when it stands in for the bot's: -1 becomes 4294967295.
  if (options_.bot == BotKind::Human) human_.emplace(options_.botSeed.value_or(static_cast<uint32_t>(options_.seed.value_or(1))));
  bool clamped = options_.dt > kMaxFrameSeconds;
  for (double dt : options_.frameTimes) clamped = clamped || dt > kMaxFrameSeconds;
  if (clamped) Log::Warning("Frame times longer than 1/30 s are cut to 1/30 s, as the window does");
  if (options_.traceFile) {
    trace_ = std::fopen(options_.traceFile->c_str(), "w");
    if (!trace_) FailTrace("open");
  }
}

Simulator::~Simulator() {
  if (trace_) std::fclose(trace_);
}

// Keeps the first error only, and reads errno before fclose can change it. The null trace_ stops
// further writes and a second close.
void Simulator::FailTrace(const char* what) {
  if (traceError_.empty())
    traceError_ = std::string("cannot ") + what + " the trace " + *options_.traceFile + ": " + std::strerror(errno);
  if (trace_) std::fclose(trace_);
  trace_ = nullptr;
}

// Frames count from 0 here: with three scripted times, frames 0 to 2 use them and frame 3 falls
// back to dt.
double Simulator::FrameSeconds(int64_t frame) const {
  size_t index = static_cast<size_t>(frame);
  double dt = index < options_.frameTimes.size() ? options_.frameTimes[index] : options_.dt;
  return std::min(dt, static_cast<double>(kMaxFrameSeconds));
}

bool Simulator::BotWantsTap() {
  return human_ ? human_->WantsTap(FrameSeconds(frame_), sinceTap_) : autopilot_.WantsTap(sinceTap_);
}

// Script frames count from 1, so NextInput passes frame_ + 1. A click at frame 10 takes frame 11
// for its release, before the script is asked again.
InputFrame Simulator::ScriptedInput(int64_t frame) {
  auto it = options_.taps.find(frame);
  if (it == options_.taps.end()) return {};
  if (!it->second.at) {
    InputFrame input;
    input.keyTap = true;
    return input;
  }
  clickPending_ = true;
  clickAt_ = *it->second.at;
  return InputFrame::PressAt(clickAt_);
}

// The point is fixed at the press, so the release lands on the same pixel even if the button
// moves. Without a button nothing is left pending.
InputFrame Simulator::Click(Button* button) {
  if (!button) return {};
  clickPending_ = true;
  clickAt_ = ScreenPointOf(button->gameObject());
  return InputFrame::PressAt(clickAt_);
}

// The first case that applies gives the frame's input: a pending release, an advert's hold, Play,
// Retry, then the script or bot. The release comes first so that a press is completed even when an
// advert has just opened.
InputFrame Simulator::NextInput() {
  InputFrame input;
  if (clickPending_) {
    // Second half of a click: the release over the button pressed last frame.
    clickPending_ = false;
    return InputFrame::ReleaseAt(clickAt_);
  }
  Scene& scene = session_->scene();
  // A new load count means a new scene, where the old Play press and death no longer apply.
  if (scene.loadCount() != lastLoad_) {
    lastLoad_ = scene.loadCount();
    playPressedAt_ = -1;
    deadSince_ = -1;
  }
  // An advert holding the game answers itself; the bot waits, and so does its retry delay.
  if (Time::GameHeld()) {
    // Moving the death along with frame_ freezes the wait: dead at 100 and held for 30 frames,
    // Retry is pressed at 190 instead of 160.
    if (deadSince_ >= 0) ++deadSince_;
    return input;
  }
  PlayerScript* player = player_.get();
  // Pressed again when an advert that opened meanwhile took the press.
  bool playDue = playPressedAt_ < 0 || frame_ - playPressedAt_ > kRetryDelayFrames;
  if (options_.play && playDue && player && player->playState == PlayState::MAINMENU) {
    // Pressed at frame_ 0, this holds 1, so a press that had no effect is repeated at frame_ 62.
    playPressedAt_ = frame_ + 1;
    return Click(UiManger::Instance()->playButton);
  }
  if (player && player->isDead && options_.retry) {
    if (deadSince_ < 0) deadSince_ = frame_;
    // Equality gives one press per death; later frames before the reload are already past it.
    if (frame_ - deadSince_ == kRetryDelayFrames) {
      ++runs_;
      retriedAt_ = frame_;
      return Click(UiManger::Instance()->retryButton);
    }
  }
  if (!options_.autoplay) return ScriptedInput(frame_ + 1);
  input.keyTap = BotWantsTap();
  return input;
}

void Simulator::Step(const std::function<void()>& draw) {
  WorldScope playing(session_->world());
  InputFrame input = NextInput();
  auto dt = static_cast<float>(FrameSeconds(frame_));
  // Zeroed before dt is added, so the press's own frame counts; a release leaves the time running.
  if (input.pointerPressed || input.keyTap) sinceTap_ = 0;
  sinceTap_ += dt;  // in the frame times the game is given, as the board sums them
  if (recorder_)
    recorder_->Frame(*session_, dt, input, draw);
  else
    session_->Frame(dt, input, draw);
  // Advanced before the trace and stats, so the first trace line is frame 1.
  ++frame_;
  if (trace_) WriteTrace();
  if (options_.statsEvery > 0 && frame_ % options_.statsEvery == 0) WriteStats();
}

bool Simulator::Finished() const {
  WorldScope playing(session_->world());
  if (frame_ >= frameLimit_ || !traceError_.empty()) return true;
  // runs_ starts at 1, so runs_ - 1 is the retries made. With a limit of 3, the run stops 60
  // frames after the third Retry press.
  if (options_.retries > 0 && runs_ - 1 >= options_.retries && frame_ - retriedAt_ >= kRetryDelayFrames) return true;
  // With retry on, a death leads to the next run and does not end this one.
  if (options_.untilDead && !options_.retry) {
    PlayerScript* player = PlayerScript::Instance();
    return player && player->isDead;
  }
  return false;
}

void Simulator::WriteTrace() {
  PlayerScript* p = PlayerScript::Instance();
  Vec3 ball = p->transform().position();
  Vec3 cam = CameraMove::Instance()->transform().position();
  Color c = p->TileMaterial->color;
  int written = std::fprintf(trace_,
               "{\"frame\":%" PRId64 ",\"time\":%.6f,\"dt\":%.6f,\"playState\":\"%s\",\"isDead\":%s,\"score\":%d,"
               "\"diamonds\":%u,\"speed\":%.4f,\"ball\":[%.4f,%.4f,%.4f],\"camera\":[%.4f,%.4f,%.4f],"
               "\"tileColor\":[%.4f,%.4f,%.4f,%.4f]}\n",
               frame_, Time::Clock(), Time::DeltaTime(), PlayStateName(p->playState).data(), p->isDead ? "true" : "false",
               p->ScoreNum, p->diamondNum, p->speed, ball.x, ball.y, ball.z, cam.x, cam.y, cam.z, c.r, c.g, c.b, c.a);
  if (written < 0 || std::ferror(trace_)) FailTrace("write");
}

SceneCounts Simulator::Counts() {
  WorldScope playing(session_->world());
  Scene& scene = session_->scene();
  SceneCounts c;
  c.objects = scene.objects().size();
  c.components = scene.componentCount();
  c.routines = scene.routines().Count();
  c.tweens = scene.tweens().ActiveCount();
  if (TileManager* tiles = TileManager::Instance()) c.pooledTiles = tiles->leftTile.size() + tiles->topTile.size();
  c.eventHandlers = LiveEventHandlers().load();
  return c;
}

long Simulator::ResidentKb() {
  std::FILE* f = std::fopen("/proc/self/statm", "r");
  if (!f) return 0;
  long pages = 0, resident = 0;
  int read = std::fscanf(f, "%ld %ld", &pages, &resident);
  std::fclose(f);
  // The second field counts resident pages: 2500 pages of 4096 bytes give 10000 kB.
  return read == 2 ? resident * (::sysconf(_SC_PAGESIZE) / 1024) : 0;
}

void Simulator::WriteStats() {
  SceneCounts c = Counts();
  std::fprintf(stderr,
               "{\"frame\":%" PRId64 ",\"runs\":%d,\"loads\":%d,\"rssKb\":%ld,\"objects\":%zu,\"components\":%zu,"
               "\"routines\":%zu,\"tweens\":%zu,\"pooledTiles\":%zu,\"eventHandlers\":%" PRId64 "}\n",
               frame_, runs_, session_->scene().loadCount(), ResidentKb(), c.objects, c.components, c.routines, c.tweens,
               c.pooledTiles, c.eventHandlers);
}

std::string Simulator::Summary() const {
  WorldScope playing(session_->world());
  PlayerScript* p = PlayerScript::Instance();
  TileManager* tiles = TileManager::Instance();
  PlayerData* data = PlayerData::Instance();
  nlohmann::ordered_json j;
  j["frames"] = frame_;
  // Adds the last frame's length, which the trace's time leaves out.
  j["seconds"] = Time::Clock() + Time::DeltaTime();
  j["playState"] = std::string(PlayStateName(p->playState));
  j["isDead"] = p->isDead;
  j["score"] = p->ScoreNum;
  j["bestScore"] = PlayerPrefs::GetInt("HighestScore", 0);
  j["runDiamonds"] = p->diamondNum;
  j["balance"] = data->Data().diamonds;
  j["speed"] = p->speed;
  j["tilesPlaced"] = tiles->tilesPlaced();
  j["pools"] = {{"left", tiles->leftTile.size()}, {"top", tiles->topTile.size()}};
  j["runs"] = runs_;
  // Refusal gives a reason or nothing, and nothing is reported as "pass".
  if (options_.rules) j["rules"] = RunRules::Refusal(RecordedRun()).value_or("pass");
  return j.dump();
}

Replay Simulator::RecordedRun() const { return recorder_->lastRun() ? *recorder_->lastRun() : recorder_->RunSoFar(); }

bool Simulator::WriteRecording() const {
  // A file cut at the limit would only fail to match its recording when played again.
  if (!recorder_->lastRun() && recorder_->tooLong()) {
    std::fprintf(stderr, "switchback sim: the run is longer than a replay holds (%u frames, two hours at 60 a second); %s was not written\n",
                 ReplayFormat::kMaxFrames, options_.recordFile->c_str());
    return false;
  }
  return files::WriteAtomic(*options_.recordFile, ReplayFormat::Encode(RecordedRun()));
}

int Simulator::Run(std::FILE* out) {
  WorldScope playing(session_->world());
  while (!Finished()) Step();
  // Buffered lines reach the disk only here: a full disk shows up at the flush or the close.
  if (trace_) {
    bool ok = std::fflush(trace_) == 0 && std::ferror(trace_) == 0;
    // fclose stands first so that the file is closed even when the flush failed; trace_ is then
    // cleared so that FailTrace does not close it again.
    ok = std::fclose(trace_) == 0 && ok;
    trace_ = nullptr;
    if (!ok) FailTrace("write");
  }
  if (!traceError_.empty()) {
    std::fprintf(stderr, "switchback sim: %s\n", traceError_.c_str());
    // A failed trace leaves neither a summary nor a recording.
    return 2;
  }
  std::fprintf(out, "%s\n", Summary().c_str());
  // Status 1 means the summary was printed but the recording was not written.
  return options_.recordFile && !WriteRecording() ? 1 : 0;
}

}  // namespace sb
