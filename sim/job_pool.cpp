/*
 * Spreads numbered jobs over threads that draw from one shared counter, and returns once all have
 * been joined. Jobs may finish in any order.
 */
#include "sim/job_pool.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace sb {

void RunJobs(std::size_t count, int threads, const std::function<void(std::size_t)>& job) {
  std::atomic<std::size_t> next{0};
  auto work = [&] {
    for (std::size_t k = next++; k < count; k = next++) job(k);
  };
  // The caller counts as a worker: 3 jobs on 8 threads need 2 helpers, and 0 jobs need none.
  const std::size_t helpers = std::min<std::size_t>(count, static_cast<std::size_t>(std::max(threads, 1))) - (count > 0);
  std::vector<std::thread> pool;
  pool.reserve(helpers);
  for (std::size_t i = 0; i < helpers; ++i) pool.emplace_back(work);
  work();  // the calling thread is one of them
  for (std::thread& t : pool) t.join();
}

}  // namespace sb
