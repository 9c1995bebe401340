#include "sim/simulator.h"

#include <cinttypes>
#include <nlohmann/json.hpp>

#include "gameplay/camera_move.h"
#include "gameplay/player_script.h"
#include "gameplay/tile_manager.h"
#include "platform/engine.h"
#include "progress/player_data.h"
#include "replay/replay_format.h"
#include "ui/ui_manger.h"

namespace sb {

namespace {
constexpr int64_t kRetryDelayFrames = 60;
constexpr int64_t kUntilDeadFrameCap = 50'000'000;
}  // namespace

Simulator::Simulator(SimOptions options) : options_(std::move(options)) {
  SessionConfig config;
  if (options_.dataDir) config.dataDir = *options_.dataDir;
  if (options_.cacheDir) config.cacheDir = *options_.cacheDir;
  config.seed = options_.seed;
  if (options_.clock) config.wallClockStart = *ParseLocalClock(*options_.clock);
  if (options_.recordFile) {
    recorder_ = std::make_unique<ReplayRecorder>();
    recorder_->Attach(config);
  }
  session_ = std::make_unique<GameSession>(config);
  frameLimit_ = options_.frames.value_or(options_.untilDead ? kUntilDeadFrameCap : 600);
  if (options_.traceFile) {
    trace_ = std::fopen(options_.traceFile->c_str(), "w");
    if (!trace_) Log::Error("Cannot write the trace to " + *options_.traceFile);
  }
}

Simulator::~Simulator() {
  if (trace_) std::fclose(trace_);
}

InputFrame Simulator::Click(Button* button) {
  if (!button) return {};
  clickPending_ = true;
  clickAt_ = ScreenPointOf(button->gameObject());
  return InputFrame::PressAt(clickAt_);
}

InputFrame Simulator::NextInput() {
  InputFrame input;
  if (clickPending_) {
    // Second half of a click: the release over the button pressed last frame.
    clickPending_ = false;
    return InputFrame::ReleaseAt(clickAt_);
  }
  Scene& scene = session_->scene();
  if (scene.loadCount() != lastLoad_) {
    lastLoad_ = scene.loadCount();
    playPressedAt_ = -1;
    deadSince_ = -1;
  }
  PlayerScript* player = PlayerScript::Instance();
  if (options_.play && playPressedAt_ < 0 && player && player->playState == PlayState::MAINMENU) {
    playPressedAt_ = frame_ + 1;
    return Click(UiManger::Instance()->playButton);
  }
  if (player && player->isDead && options_.retry) {
    if (deadSince_ < 0) deadSince_ = frame_;
    if (frame_ - deadSince_ == kRetryDelayFrames) {
      ++runs_;
      return Click(UiManger::Instance()->retryButton);
    }
  }
  int64_t next = frame_ + 1;
  if (options_.autoplay ? autopilot_.WantsTap() : options_.tapFrames.count(next) > 0) input.keyTap = true;
  return input;
}

void Simulator::Step(const std::function<void()>& draw) {
  InputFrame input = NextInput();
  size_t index = static_cast<size_t>(frame_);
  double dt = index < options_.frameTimes.size() ? options_.frameTimes[index] : options_.dt;
  if (recorder_)
    recorder_->Frame(*session_, static_cast<float>(dt), input, draw);
  else
    session_->Frame(static_cast<float>(dt), input, draw);
  ++frame_;
  if (trace_) WriteTrace();
}

bool Simulator::Finished() const {
  if (frame_ >= frameLimit_) return true;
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
  std::fprintf(trace_,
               "{\"frame\":%" PRId64 ",\"time\":%.6f,\"dt\":%.6f,\"playState\":\"%s\",\"isDead\":%s,\"score\":%d,"
               "\"diamonds\":%u,\"speed\":%.4f,\"ball\":[%.4f,%.4f,%.4f],\"camera\":[%.4f,%.4f,%.4f],"
               "\"tileColor\":[%.4f,%.4f,%.4f,%.4f]}\n",
               frame_, Time::Clock(), Time::DeltaTime(), PlayStateName(p->playState).data(), p->isDead ? "true" : "false",
               p->ScoreNum, p->diamondNum, p->speed, ball.x, ball.y, ball.z, cam.x, cam.y, cam.z, c.r, c.g, c.b, c.a);
}

std::string Simulator::Summary() const {
  PlayerScript* p = PlayerScript::Instance();
  TileManager* tiles = TileManager::Instance();
  PlayerData* data = PlayerData::Instance();
  nlohmann::ordered_json j;
  j["frames"] = frame_;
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
  return j.dump();
}

bool Simulator::WriteRecording() const {
  Replay run = recorder_->lastRun() ? *recorder_->lastRun() : recorder_->RunSoFar();
  return files::WriteAtomic(*options_.recordFile, ReplayFormat::Encode(run));
}

int Simulator::Run(std::FILE* out) {
  while (!Finished()) Step();
  std::fprintf(out, "%s\n", Summary().c_str());
  return recorder_ && !WriteRecording() ? 1 : 0;
}

}  // namespace sb
