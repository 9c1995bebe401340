#pragma once
// The game-services SDK: activation, the local player's sign-in, score reports and the leaderboard
// screen. The screen is drawn by the game: the backend hands a page of scores to the screen host.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/service_slot.h"

namespace sb {

struct GameServicesConfig {
  bool debugLogging = false;
};

struct LeaderboardEntry {
  int rank = 0;
  std::string player;
  int64_t score = 0;
  int64_t time = 0;  // seconds since the epoch
  std::string runId;  // the shared server's id of the run behind a GLOBAL row, to watch it ("" if none)
};

// A ranked run's replay file as the shared server sent it, or why it did not.
struct FetchedRun {
  std::string runId;
  std::string bytes;
  std::string error;  // "" when the bytes came, else one line for the card
};

struct LeaderboardPage {
  std::string leaderboardId;
  std::vector<LeaderboardEntry> top;       // best first
  std::optional<LeaderboardEntry> playerBest;  // the signed-in player's best run and its rank
  std::string error;                       // why the page is empty, when it is
  // The shared server's board, when one is set: its top ten once it has answered, else a note.
  bool globalShown = false;
  std::vector<LeaderboardEntry> globalTop;
  std::string globalNote;
};

// Shows a page of scores; the game's leaderboard screen registers itself as the host.
class LeaderboardScreenHost {
 public:
  virtual ~LeaderboardScreenHost() = default;
  virtual void Present(const LeaderboardPage& page) = 0;
};

class GameServices {
 public:
  using ResultCallback = std::function<void(bool)>;
  virtual ~GameServices() = default;

  virtual void InitializeInstance(const GameServicesConfig& config) = 0;
  // Makes this backend the social platform the local-user and report calls go to.
  virtual void Activate() = 0;
  virtual bool IsAuthenticated() const = 0;
  // Calls back once with the outcome.
  virtual void Authenticate(ResultCallback callback) = 0;
  virtual void ReportScore(int64_t score, const std::string& leaderboardId, ResultCallback callback) = 0;
  // Asks the host to show the leaderboard; does nothing while no host is registered.
  virtual void ShowLeaderboardUI(const std::string& leaderboardId) = 0;
  // A finished run's replay file, for a shared leaderboard; backends without one drop it.
  virtual void SubmitRun(const std::string& replayBytes) { (void)replayBytes; }
  // Asks the shared server for a ranked run's replay without waiting; TakeFetchedRun hands it over
  // (or why it could not come) on a later frame. Backends without a server answer at once.
  virtual void FetchRun(const std::string& runId) { noServer_ = FetchedRun{runId, "", "no leaderboard server is set"}; }
  virtual std::optional<FetchedRun> TakeFetchedRun() { return std::exchange(noServer_, std::nullopt); }

  void SetScreenHost(LeaderboardScreenHost* host) { screenHost_ = host; }
  LeaderboardScreenHost* screenHost() const { return screenHost_; }

 private:
  LeaderboardScreenHost* screenHost_ = nullptr;
  std::optional<FetchedRun> noServer_;
};

// No player, no scores: sign-in fails and reports are dropped.
class NoGameServices final : public GameServices {
 public:
  void InitializeInstance(const GameServicesConfig&) override {}
  void Activate() override {}
  bool IsAuthenticated() const override { return false; }
  void Authenticate(ResultCallback callback) override { callback(false); }
  void ReportScore(int64_t, const std::string&, ResultCallback callback) override { callback(false); }
  void ShowLeaderboardUI(const std::string&) override {}
};

using InstalledGameServices = ServiceSlot<GameServices, NoGameServices>;

}  // namespace sb
