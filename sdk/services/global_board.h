#pragma once
// What a game knows of the shared leaderboard server's board, and how its column of the
// leaderboard card reads: the server's top ten, or why there is none.
#include <optional>
#include <string>
#include <vector>

#include "platform/game_services.h"

namespace sb {

struct GlobalBoard {
  bool answered = false;  // the last exchange with the server succeeded
  int failedTries = 0;    // since it last did
  bool nameTaken = false;  // the server gave the player's name to another installation's key
  std::string nameRefused;  // why the name cannot be sent (not text, or refused by the server); "" when it can
  std::string refusal;     // why the server refused the player's last decided run, if it did
  std::vector<LeaderboardEntry> top;
};

// Sends a game's finished runs to a shared server and keeps what it knows of the board; the
// page's runs go through the browser (the window's RunPoster has its own thread).
class RunSender {
 public:
  virtual ~RunSender() = default;
  virtual void Submit(std::string replayBytes) = 0;
  // Tries again now, whatever the wait after the last failure, and fetches the top ten again.
  virtual void RetryNow() = 0;
  virtual GlobalBoard Board() const = 0;
  // A ranked run's replay, asked for without waiting and taken on a later frame.
  virtual void FetchReplay(const std::string& runId) = 0;
  virtual std::optional<FetchedRun> TakeFetchedReplay() = 0;
};

// Fills the page's GLOBAL column from the board.
void ShowGlobalBoard(const GlobalBoard& board, LeaderboardPage& page);
// What the card says when a run to watch did not come: its HTTP status, 0 when no answer came;
// "" for 200.
std::string ReplayFetchError(int httpStatus);

}  // namespace sb
