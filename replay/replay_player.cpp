#include "replay/replay_player.h"

#include <stdlib.h>

#include <nlohmann/json.hpp>
#include <system_error>

#include "gameplay/player_script.h"
#include "progress/player_data.h"

namespace sb {

namespace {

std::filesystem::path MakeScratchFolder() {
  std::error_code ec;
  std::string pattern = (std::filesystem::temp_directory_path(ec) / "switchback-replay-XXXXXX").string();
  if (ec || !::mkdtemp(pattern.data())) {
    Log::Error("Cannot make a scratch folder for the replay: the replay runs without data files");
    return {};
  }
  return pattern;
}

}  // namespace

ReplayPlayer::ReplayPlayer(Replay replay) : replay_(std::move(replay)), folder_(MakeScratchFolder()) {
  WorldScope playing(*world_);
  SessionConfig config;
  if (!folder_.empty()) {
    config.dataDir = folder_ / "data";
    config.cacheDir = folder_ / "cache";
    DataFolders::Configure(config.dataDir, config.cacheDir);
    if (!replay_.prefs.empty()) files::WriteAtomic(DataFolders::Data() / "prefs.json", replay_.prefs);
    if (!replay_.save.empty()) files::WriteAtomic(PlayerData::SavePath(), replay_.save);
  }
  config.wallClockStart = replay_.clock.wallStart;
  config.wallClockMillis = replay_.clock.wallStartMillis;
  config.simulatedAds = replay_.simulatedAds;
  config.interactiveAds = replay_.interactiveAds;
  if (!replay_.adsMode.empty()) config.adsMode = replay_.adsMode;
  config.clock = replay_.clock;
  config.random = replay_.random;
  Screen::SetSize(replay_.screenWidth, replay_.screenHeight);
  session_ = std::make_unique<GameSession>(config);
}

ReplayPlayer::~ReplayPlayer() {
  WorldScope playing(*world_);
  session_.reset();
  std::error_code ec;
  if (!folder_.empty()) std::filesystem::remove_all(folder_, ec);
}

void ReplayPlayer::Step(const std::function<void()>& draw) {
  if (Finished()) return;
  WorldScope playing(*world_);
  auto frame = static_cast<uint32_t>(frame_);
  InputFrame input;
  if (nextInput_ < replay_.inputs.size() && replay_.inputs[nextInput_].frame == frame) {
    const ReplayInput& in = replay_.inputs[nextInput_++];
    if (in.pauseChanged) session_->loop().SetPaused(in.paused);
    input = in.input;
  }
  if (nextResize_ < replay_.resizes.size() && replay_.resizes[nextResize_].frame == frame) {
    const ReplayResize& r = replay_.resizes[nextResize_++];
    Screen::SetSize(r.width, r.height);
  }
  session_->Frame(replay_.frameTimes[frame_], input, draw);
  ++frame_;
}

void ReplayPlayer::Run() {
  while (!Finished()) Step();
}

ReplayOutcome ReplayPlayer::Outcome() const {
  WorldScope reading(*world_);
  PlayerScript* p = PlayerScript::Instance();
  if (!p) return {};
  return {p->ScoreNum, p->diamondNum, p->transform().position()};
}

std::string ReplayPlayer::Summary() const {
  WorldScope reading(*world_);
  ReplayOutcome o = Outcome();
  const ReplayOutcome& seen = replay_.outcome;
  PlayerScript* p = PlayerScript::Instance();
  nlohmann::ordered_json j;
  j["version"] = replay_.version;
  j["score"] = o.score;
  j["diamonds"] = o.diamonds;
  j["frames"] = frame_;
  j["isDead"] = p && p->isDead;
  j["ball"] = {o.ball.x, o.ball.y, o.ball.z};
  j["matchesRecording"] = o.score == seen.score && o.diamonds == seen.diamonds && o.ball.x == seen.ball.x &&
                          o.ball.y == seen.ball.y && o.ball.z == seen.ball.z;
  return j.dump();
}

}  // namespace sb
