#pragma once
// Sends finished runs' replays to the leaderboard server from a worker thread and fetches its top
// ten. Runs wait in a small file of the data folder until the server has decided them (verified,
// refused or duplicate): a run the server has only queued is sent again later, which the server
// answers with what became of it. So a run made offline, just before the game quit, or lost by a
// server, is sent on a later launch. Each send is signed with this installation's key (kept in
// the same folder). Nothing here blocks the frame.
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

#include <httplib.h>

#include "platform/game_services.h"
#include "sdk/services/global_board.h"
#include "sdk/services/replay_download.h"
#include "signing/signing_key.h"

namespace sb {

// The name runs are sent under, and why it cannot be (then the runs wait for another).
struct PlayerNameChoice {
  std::string name;
  std::string refusal;
};

struct RunPosterOptions {
  std::string serverUrl;  // "http://host:port" or "https://host:port"
  std::filesystem::path queueFile;  // its folder holds the signing key too
  std::string player;
  size_t maxQueued = 50;
  std::string nameRefusal;  // the name file's name cannot be sent: runs wait, and the card says why
};

class RunPoster {
 public:
  static constexpr const char* kFileName = "pending_runs.json";
  // Runs the server refused leave the queue but are kept here, beside it, the newest
  // kMaxRefusedKept: the player's run is not lost, and its replay shows what the server saw.
  static constexpr const char* kRefusedFolderName = "refused_runs";
  static constexpr size_t kMaxRefusedKept = 20;

  // The URL split into what the HTTP client takes; nothing for anything but http://host[:port]
  // or https://host[:port]. Over https the server's certificate is checked against the system's
  // trusted authorities (OpenSSL's default paths; SSL_CERT_FILE names another) and its name.
  struct Endpoint {
    std::string host;
    int port = 80;
    bool tls = false;
    std::string Url() const;
  };
  static std::optional<Endpoint> ParseUrl(const std::string& url);
  // A client of the endpoint with the game's time limits: connect in connectSeconds, each read in
  // readSeconds.
  static httplib::Client Connect(const Endpoint& at, int connectSeconds, int readSeconds);
  // Why a request had no answer, in words a player can act on.
  static std::string NoAnswer(httplib::Error error);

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
  // A ranked run's replay, fetched on a thread of its own so that sending never delays it.
  void FetchReplay(const std::string& runId) { download_->Ask(runId); }
  std::optional<FetchedRun> TakeFetchedReplay() { return download_->Take(); }
  // Main thread only.
  const GlobalBoard& board() const { return *board_; }

  // The request body that sends one run: the replay with the player's name, signed with the key.
  static std::string SignedRun(const SigningKey& key, const std::string& player, std::string_view replayBytes);
  static constexpr const char* kNameFileName = "player_name.txt";
  // The name runs are sent under: the first line with text in the data folder's player_name.txt
  // when the player has chosen one (say, because the server gave theirs to another installation),
  // else the account's name. The file is read like every data file (a regular file of at most
  // 4 KB, else kept aside with one line); a name that is not UTF-8 is refused with one line.
  static PlayerNameChoice PlayerName(const std::filesystem::path& dataDir);

 private:
  // Decided: the server verified, refused or matched the run; it leaves the queue.
  enum class Sent { Decided, Refused, Waiting, NameTaken, NameRefused, Failed };
  void Load();
  void Persist();
  void Work();
  // Sends every waiting run once; false when the server could not be reached.
  bool SendAll(bool& decided);
  Sent Send(const std::string& replayBase64);
  void KeepRefused(std::string_view replayBytes) const;
  void FetchTop();
  // What one exchange with the server tells the board: whether it answered, and each field it
  // learnt; a field left empty keeps the board's as it was.
  struct BoardUpdate {
    bool answered = false;
    std::optional<std::vector<LeaderboardEntry>> top;
    std::optional<bool> nameTaken;
    std::optional<std::string> nameRefused;
    std::optional<std::string> refusal;
  };
  void Publish(BoardUpdate update);

  RunPosterOptions options_;
  Endpoint endpoint_;
  std::optional<SigningKey> key_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::string> queue_;  // the replays' bytes, oldest first
  bool stop_ = false;
  bool kicked_ = false;
  bool dirty_ = false;  // the file is behind the queue
  bool failureSaid_ = false;  // the worker's: a failed send was logged, and none has gone since
  std::string nameRefused_;   // the worker's: why the server refused the name, once it has
  std::string refusal_;       // the worker's: why the server refused the last run it refused
  std::shared_ptr<GlobalBoard> board_ = std::make_shared<GlobalBoard>();
  std::thread worker_;
  std::unique_ptr<ReplayDownload> download_;
};

}  // namespace sb
