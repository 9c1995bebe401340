#pragma once
// Fetches ranked runs' replays from the leaderboard server on a thread of its own, one at a time,
// so the frame never waits for the network: a row tapped on the card asks, a later frame takes
// the bytes (or why they did not come). A newer ask replaces one not yet started.
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "platform/game_services.h"

namespace sb {

class ReplayDownload {
 public:
  // The poster's server: http:// or https:// (its certificate checked), as RunPoster::ParseUrl takes.
  explicit ReplayDownload(std::string serverUrl);
  ~ReplayDownload();
  ReplayDownload(const ReplayDownload&) = delete;

  void Ask(const std::string& runId);
  // Main thread only: the last run asked for, once it came or failed.
  std::optional<FetchedRun> Take();

 private:
  void Work();
  FetchedRun Fetch(const std::string& runId) const;

  std::string serverUrl_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::optional<std::string> asked_;
  bool stop_ = false;
  // Shared with work posted to the main thread, which may run after this object is gone.
  std::shared_ptr<std::optional<FetchedRun>> fetched_ = std::make_shared<std::optional<FetchedRun>>();
  std::thread worker_;
};

}  // namespace sb
