#pragma once
// What became of each recent submission, for clients polling after a 202. Holds at most
// `capacity` entries; the oldest are forgotten first (their runs stay in the store).
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace sb::server {

struct Submission {
  std::string id;
  std::string player;
  std::string status;  // "queued", "verified", "duplicate", "refused" or "error"
  int32_t score = 0;
  uint32_t diamonds = 0;
  uint32_t frames = 0;
  bool matchesRecording = false;
  std::string reason;
};

class SubmissionBook {
 public:
  explicit SubmissionBook(size_t capacity) : capacity_(capacity) {}
  // Adds a new entry unless the id is known; returns the entry that stands.
  Submission AddIfNew(const Submission& s, bool& added);
  void Update(const Submission& s);
  std::optional<Submission> Get(const std::string& id) const;
  void Forget(const std::string& id);

 private:
  size_t capacity_;
  mutable std::mutex mutex_;
  std::unordered_map<std::string, Submission> entries_;
  std::deque<std::string> order_;
};

}  // namespace sb::server
