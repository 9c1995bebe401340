#pragma once
// `switchback-server review --db FILE | --postgres CONN | --config FILE  list [--all] | accept ID | hide ID`: the
// operator's decisions on runs ranked apart under review. Accept puts a run on the main board;
// hide takes it off every board (its player's status lookups say so). Each decision is kept in
// the store's review log with its time and printed as one line. Safe beside a running server.
#include <string>
#include <vector>

namespace sb::server {

int RunReviewCommand(const std::vector<std::string>& args);

}  // namespace sb::server
