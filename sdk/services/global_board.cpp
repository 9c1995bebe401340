/*
 * Turns the state of the shared board into the texts a player reads: a note beside the global
 * column, and a reason when a replay could not be fetched.
 */
#include "sdk/services/global_board.h"

namespace sb {

// Later checks overwrite earlier notes, so a refused name outranks a taken one, then being
// offline, then a refused run.
void ShowGlobalBoard(const GlobalBoard& board, LeaderboardPage& page) {
  page.globalShown = true;
  page.globalTop = board.top;
  if (!board.refusal.empty()) page.globalNote = "last run refused: " + board.refusal;
  if (!board.answered) page.globalNote = "offline: runs will be sent later";
  // Runs wait (they are kept) until the player picks a free name in the name file.
  if (board.nameTaken) page.globalNote = "your name is another player's: choose another";
  if (!board.nameRefused.empty()) page.globalNote = "your name cannot be used: choose another";
}

std::string ReplayFetchError(int httpStatus) {
  if (httpStatus == 200) return "";
  if (httpStatus == 0) return "the leaderboard server cannot be reached";
  if (httpStatus == 404) return "the server no longer has this run";
  if (httpStatus == 429 || httpStatus == 503) return "the server is busy: try again in a moment";
  return "the server would not send this run (HTTP " + std::to_string(httpStatus) + ")";
}

}  // namespace sb
