/*
 * Keeps a token bucket per client that is refilled lazily: nothing runs between calls, and Take
 * works out the refill from the time since the client's last call, under one mutex. A new client
 * starts full, and Forget makes room first when the table is at its cap.
 */
#include "server/rate_limiter.h"

#include <algorithm>

namespace sb::server {

RateLimiter::RateLimiter(double perSecond, double burst, Clock clock, size_t maxClients)
    : perSecond_(perSecond), burst_(std::max(burst, 1.0)), clock_(std::move(clock)), maxClients_(maxClients) {}

double RateLimiter::Take(const std::string& client, double amount) {
  if (perSecond_ <= 0) return 0;
  std::lock_guard lock(mutex_);
  double now = clock_();
  auto it = buckets_.find(client);
  if (it == buckets_.end()) {
    if (buckets_.size() >= maxClients_) Forget(now);
    it = buckets_.emplace(client, Bucket{burst_, now}).first;
  }
  Bucket& b = it->second;
  b.tokens = std::min(burst_, b.tokens + (now - b.at) * perSecond_);
  b.at = now;
  if (amount > burst_) return 86400;
  // At 2 tokens a second, asking 1 with 0.5 left gives 0.25 s. The floor of 1 ms keeps a tiny wait
  // from nearing 0, which means taken.
  if (b.tokens < amount) return std::max((amount - b.tokens) / perSecond_, 1e-3);
  b.tokens -= amount;
  return 0;
}

// Buckets that have refilled carry no memory of the client; if none have, the table starts over.
void RateLimiter::Forget(double now) {
  for (auto it = buckets_.begin(); it != buckets_.end();)
    it = it->second.tokens + (now - it->second.at) * perSecond_ >= burst_ ? buckets_.erase(it) : std::next(it);
  if (buckets_.size() >= maxClients_) buckets_.clear();
}

}  // namespace sb::server
