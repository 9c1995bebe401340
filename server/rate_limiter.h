#pragma once
// A token bucket per client: `burst` at once, then `perSecond`. A token is a request, or (for a
// quota) a byte. The clock is passed in, so tests step it. The table of clients is capped; full
// buckets are forgotten first.
#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>

namespace sb::server {

class RateLimiter {
 public:
  using Clock = std::function<double()>;  // seconds, monotonic
  RateLimiter(double perSecond, double burst, Clock clock, size_t maxClients = 100'000);
  // Takes one token; false when the client has none left (or limiting is off: perSecond <= 0 allows all).
  bool Allow(const std::string& client) { return Take(client, 1) == 0; }
  // Takes `amount` tokens: 0 when taken, else the seconds until the client would have them (none
  // are taken then). More than the burst can never be taken: a day, then.
  double Take(const std::string& client, double amount);

 private:
  struct Bucket {
    double tokens;
    double at;
  };
  void Forget(double now);

  double perSecond_, burst_;
  Clock clock_;
  size_t maxClients_;
  std::mutex mutex_;
  std::unordered_map<std::string, Bucket> buckets_;
};

}  // namespace sb::server
