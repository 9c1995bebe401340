#pragma once
// Runs jobs 0 .. count-1 on up to `threads` threads, each job in a World of its own if it makes
// one; a thread takes the next job as it finishes one, so long and short games share the work.
#include <cstddef>
#include <functional>

namespace sb {

void RunJobs(std::size_t count, int threads, const std::function<void(std::size_t)>& job);

}  // namespace sb
