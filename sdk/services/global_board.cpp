#include "sdk/services/global_board.h"

namespace sb {

void ShowGlobalBoard(const GlobalBoard& board, LeaderboardPage& page) {
  page.globalShown = true;
  page.globalTop = board.top;
  if (!board.refusal.empty()) page.globalNote = "last run refused: " + board.refusal;
  if (!board.answered) page.globalNote = "offline: runs will be sent later";
  // Runs wait (they are kept) until the player picks a free name in the name file.
  if (board.nameTaken) page.globalNote = "your name is another player's: choose another";
  if (!board.nameRefused.empty()) page.globalNote = "your name cannot be used: choose another";
}

}  // namespace sb
