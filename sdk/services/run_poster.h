#pragma once
// Sends finished runs' replays to the leaderboard server from a worker thread and fetches its top
// ten. Runs wait in a small file of the data folder until the server has taken them, so a run made
// offline, or just before the game quit, is sent on a later launch. Nothing here blocks the frame.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/game_services.h"

namespace sb {

struct RunPosterOptions {
  std::string serverUrl;  // "http://host:port"
  std::filesystem::path queueFile;
  std::string player;
  size_t maxQueued = 50;
};

// What the main loop knows of the server; updated through the main-thread queue.
struct GlobalBoard {
  bool answered = false;  // the last exchange with the server succeeded
  int failedTries = 0;    // since it last did
  std::vector<LeaderboardEntry> top;
};

class RunPoster {
 public:
  static constexpr const char* kFileName = "pending_runs.json";

  // The URL split into what the HTTP client takes; nothing for anything but http://host[:port].
  struct Endpoint {
    std::string host;
    int port = 80;
  };
  static std::optional<Endpoint> ParseUrl(const std::string& url);

  // The options' URL must have passed ParseUrl.
  explicit RunPoster(RunPosterOptions options);
  ~RunPoster();
  RunPoster(const RunPoster&) = delete;

  // Queues a replay file's bytes (the oldest run goes when the queue is full) and wakes the worker,
  // which writes the file; the last write happens when the poster goes, so a quit keeps the run.
  void Submit(std::string replayBytes);
  // Skips the current backoff wait and fetches the top ten again.
  void RetryNow();
  size_t Pending() const;
  // Main thread only.
  const GlobalBoard& board() const { return *board_; }

  static std::string EncodeBase64(std::string_view bytes);

 private:
  enum class Sent { Taken, Refused, Failed };
  void Load();
  void Persist();
  void Work();
  Sent SendFront();
  void FetchTop();
  void Publish(bool answered, std::optional<std::vector<LeaderboardEntry>> top);

  RunPosterOptions options_;
  Endpoint endpoint_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::string> queue_;  // the replays' bytes, oldest first
  bool stop_ = false;
  bool kicked_ = false;
  bool dirty_ = false;  // the file is behind the queue
  bool failureSaid_ = false;  // the worker's: a failed send was logged, and none has gone since
  std::shared_ptr<GlobalBoard> board_ = std::make_shared<GlobalBoard>();
  std::thread worker_;
};

}  // namespace sb
