/*
 * Downloads one replay at a time on a worker thread. Ask leaves a run id under the mutex and wakes
 * the worker, which fetches without the lock and posts the result to the main thread, where Take
 * picks it up.
 */
#include "sdk/services/replay_download.h"

#include <httplib.h>

#include "engine/main_thread_queue.h"
#include "sdk/services/global_board.h"
#include "sdk/services/run_poster.h"
#include "engine/world.h"

namespace sb {

ReplayDownload::ReplayDownload(std::string serverUrl) : serverUrl_(std::move(serverUrl)) {
  worker_ = std::thread(InThisWorld([this] { Work(); }));
}

ReplayDownload::~ReplayDownload() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  // A download under way is waited for; an ask not yet started is dropped.
  worker_.join();
}

void ReplayDownload::Ask(const std::string& runId) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    asked_ = runId;
  }
  wake_.notify_all();
}

// Needs no lock: the worker does not write the result itself but posts that step to the main
// thread.
std::optional<FetchedRun> ReplayDownload::Take() { return std::exchange(*fetched_, std::nullopt); }

void ReplayDownload::Work() {
  while (true) {
    std::string runId;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      wake_.wait(lock, [this] { return stop_ || asked_; });
      if (stop_) return;
      // Emptied before the download, so an Ask made meanwhile is kept for the next turn.
      runId = std::exchange(asked_, std::nullopt).value();
    }
    // Fetch runs here on the worker, while the capture is being made; only the assignment waits
    // for the main thread.
    MainThreadQueue::Post([fetched = fetched_, run = Fetch(runId)]() mutable { *fetched = std::move(run); });
  }
}

FetchedRun ReplayDownload::Fetch(const std::string& runId) const {
  std::optional<RunPoster::Endpoint> at = RunPoster::ParseUrl(serverUrl_);
  if (!at) return {runId, "", ReplayFetchError(0)};
  httplib::Client client = RunPoster::Connect(*at, 3, 10);
  httplib::Result r = client.Get(("/api/runs/" + runId + "/replay").c_str());
  if (!r) return {runId, "", ReplayFetchError(0)};
  return {runId, r->status == 200 ? r->body : "", ReplayFetchError(r->status)};
}

}  // namespace sb
