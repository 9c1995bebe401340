#include "server/submission_book.h"

namespace sb::server {

Submission SubmissionBook::AddIfNew(const Submission& s, bool& added) {
  std::lock_guard lock(mutex_);
  auto it = entries_.find(s.id);
  added = it == entries_.end();
  if (!added) return it->second;
  while (entries_.size() >= capacity_ && !order_.empty()) {
    entries_.erase(order_.front());
    order_.pop_front();
  }
  entries_.emplace(s.id, s);
  order_.push_back(s.id);
  return s;
}

void SubmissionBook::Update(const Submission& s) {
  std::lock_guard lock(mutex_);
  if (auto it = entries_.find(s.id); it != entries_.end()) it->second = s;
}

std::optional<Submission> SubmissionBook::Get(const std::string& id) const {
  std::lock_guard lock(mutex_);
  auto it = entries_.find(id);
  if (it == entries_.end()) return std::nullopt;
  return it->second;
}

// The entry goes; its id stays in the order list until it comes round (a no-op erase then).
void SubmissionBook::Forget(const std::string& id) {
  std::lock_guard lock(mutex_);
  entries_.erase(id);
}

}  // namespace sb::server
