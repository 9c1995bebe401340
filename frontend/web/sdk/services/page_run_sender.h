#pragma once
// The page's runs on their way to the leaderboard server: the browser keeps each in IndexedDB,
// signs it with the page's key and sends it (web/board_pre.js), asks again until the server
// has decided it, and keeps the board's top ten for the GLOBAL column.
#include <string>

#include "sdk/services/global_board.h"

namespace sb {

class PageRunSender final : public RunSender {
 public:
  // http:// or https://, a host and perhaps a port: what the browser may send to.
  static bool IsServerUrl(const std::string& url);

  PageRunSender(const std::string& serverUrl, const std::string& player);
  void Submit(std::string replayBytes) override;
  void RetryNow() override;
  GlobalBoard Board() const override;
  void FetchReplay(const std::string& runId) override;
  std::optional<FetchedRun> TakeFetchedReplay() override;

 private:
  std::string askedRunId_;
};

}  // namespace sb
