#include "replay/replay_player.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/url_opener.h"
#include "signing/run_salt.h"
#include "gameplay/player_script.h"
#include "progress/player_data.h"
#include "engine/data_folders.h"
#include "engine/file_system.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/screen.h"
#include "engine/time.h"
#include "engine/transform.h"

namespace sb {

namespace {

// Where the re-play's data and cache folders seem to be: they live in its World's memory only, so
// a re-play (many of them, on a server) writes nothing to disk and needs no folder of its own.
const std::filesystem::path kMemoryRoot = "/nonexistent/switchback-replay";

}  // namespace

std::string ReplayPlayer::Unplayable(const Replay& replay) {
  if (replay.publicKey.empty() || RunSalt::Of(replay.publicKey)) return "";
  return "the run was played with a player's key, and this build cannot key a re-play to it";
}

ReplayPlayer::ReplayPlayer(Replay replay) : replay_(std::move(replay)) {
  WorldScope playing(*world_);
  files::KeepInMemory(kMemoryRoot);
  // Pages "open" without starting a program: the recording game saw its browser start, and a
  // re-play must neither start one nor show the player anything the recording did not.
  UrlOpener::SetHandler([](std::string_view) { return true; });
  SessionConfig config;
  config.dataDir = kMemoryRoot / "data";
  config.cacheDir = kMemoryRoot / "cache";
  DataFolders::Configure(config.dataDir, config.cacheDir);
  if (!replay_.prefs.empty()) files::WriteAtomic(DataFolders::Data() / "prefs.json", replay_.prefs);
  if (!replay_.save.empty()) files::WriteAtomic(PlayerData::SavePath(), replay_.save);
  config.wallClockStart = replay_.clock.wallStart;
  config.wallClockMillis = replay_.clock.wallStartMillis;
  config.simulatedAds = replay_.simulatedAds;
  config.interactiveAds = replay_.interactiveAds;
  if (!replay_.adsMode.empty()) config.adsMode = replay_.adsMode;
  config.clock = replay_.clock;
  config.random = replay_.random;
  config.playerKey = replay_.publicKey;  // its reseeds mix in the key's salt, as the recording's did
  config.carried = replay_.carried;
  Screen::SetSize(replay_.screenWidth, replay_.screenHeight);
  session_ = std::make_unique<GameSession>(config);
}

ReplayPlayer::~ReplayPlayer() {
  WorldScope playing(*world_);
  session_.reset();
}

void ReplayPlayer::Step(const std::function<void()>& draw) {
  if (Finished()) return;
  WorldScope playing(*world_);
  auto frame = static_cast<uint32_t>(frame_);
  InputFrame input;
  // As the front end did: the wall clock first, then a pause it brought, then the frame.
  if (nextWallStep_ < replay_.wallSteps.size() && replay_.wallSteps[nextWallStep_].frame == frame)
    Time::StepWallClock(replay_.wallSteps[nextWallStep_++].milliseconds);
  if (nextInput_ < replay_.inputs.size() && replay_.inputs[nextInput_].frame == frame) {
    const ReplayInput& in = replay_.inputs[nextInput_++];
    if (in.pauseChanged) session_->loop().SetPaused(in.paused);
    input = in.input;
  }
  if (nextResize_ < replay_.resizes.size() && replay_.resizes[nextResize_].frame == frame) {
    const ReplayResize& r = replay_.resizes[nextResize_++];
    Screen::SetSize(r.width, r.height);
  }
  timing_.BeforeFrame();
  session_->Frame(replay_.frameTimes[frame_], input, draw);
  timing_.AfterFrame(replay_.frameTimes[frame_]);
  ++frame_;
  PlayerScript* p = fellAt_ ? nullptr : timing_.Player();
  if (p && p->isDead) fellAt_ = frame_;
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

bool ReplayPlayer::MatchesRecording() const {
  ReplayOutcome o = Outcome();
  const ReplayOutcome& seen = replay_.outcome;
  return o.score == seen.score && o.diamonds == seen.diamonds && o.ball.x == seen.ball.x && o.ball.y == seen.ball.y &&
         o.ball.z == seen.ball.z;
}

std::string ReplayPlayer::Summary() const {
  WorldScope reading(*world_);
  ReplayOutcome o = Outcome();
  PlayerScript* p = PlayerScript::Instance();
  nlohmann::ordered_json j;
  j["version"] = replay_.version;
  j["score"] = o.score;
  j["diamonds"] = o.diamonds;
  j["frames"] = frame_;
  j["isDead"] = p && p->isDead;
  if (fellAt_) j["fellAtFrame"] = *fellAt_;
  j["ball"] = {o.ball.x, o.ball.y, o.ball.z};
  j["matchesRecording"] = MatchesRecording();
  TapMeasures m = timing_.Measures();
  auto rounded = [](double x) { return std::round(x * 1000) / 1000; };
  j["taps"] = {{"turns", m.turns},
               {"meanMs", rounded(m.meanMs)},
               {"spreadMs", rounded(m.spreadMs)},
               {"tightestWindowMs", rounded(m.tightestWindowMs)},
               {"firstFrameShare", rounded(m.firstFrameShare)},
               {"boundFrameShare", rounded(m.boundFrameShare)}};
  // The version is the file's bytes; a file whose checksum holds may still carry any.
  return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace sb
