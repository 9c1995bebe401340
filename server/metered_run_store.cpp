/*
 * Passes store operations on to another RunStore and records how long each took, in one histogram
 * with a series per operation name. The methods here hand their call to Timed as a lambda and
 * return the inner store's answer unchanged, so a failed call is timed just like a successful one.
 * The constructor has to declare the histogram first, because Metrics drops observations under an
 * undeclared name.
 */
#include "server/metered_run_store.h"

namespace sb::server {

// Bounds are in seconds, from 0.5 ms to 5 s: a 3 ms call falls in the 0.005 bucket, and one of 6 s
// shows only in +Inf. Declaring replaces the family, so a second wrapper over the same Metrics
// would clear the first one's counts.
MeteredRunStore::MeteredRunStore(RunStore& inner, Metrics& metrics) : inner_(inner), metrics_(metrics) {
  // From a SQLite page in the cache to a PostgreSQL server across a slow network.
  metrics_.DeclareHistogram(kHistogram, "Time the store took to answer, by operation.", "operation",
                            {0.0005, 0.001, 0.0025, 0.005, 0.01, 0.025, 0.05, 0.1, 0.25, 0.5, 1, 2.5, 5});
}

bool MeteredRunStore::Migrate() {
  // The string becomes the operation label in the metrics output; changing it starts a new series.
  // Capturing by reference is sound because Timed runs the lambda before it returns.
  return Timed("migrate", [&] { return inner_.Migrate(); });
}

int MeteredRunStore::SchemaVersion() {
  return Timed("schema_version", [&] { return inner_.SchemaVersion(); });
}

Admitted MeteredRunStore::Admit(const NewSubmission& s) {
  return Timed("admit", [&] { return inner_.Admit(s); });
}

std::optional<Submission> MeteredRunStore::Find(const std::string& id) {
  return Timed("find", [&] { return inner_.Find(id); });
}

Claimed MeteredRunStore::Claim(const std::string& owner, int64_t now, int64_t leaseSeconds) {
  return Timed("claim", [&] { return inner_.Claim(owner, now, leaseSeconds); });
}

FinishResult MeteredRunStore::Finish(const std::string& owner, const Submission& verdict, const std::string& version) {
  return Timed("finish", [&] { return inner_.Finish(owner, verdict, version); });
}

FinishResult MeteredRunStore::GiveBack(const std::string& owner, const std::string& id) {
  return Timed("give_back", [&] { return inner_.GiveBack(owner, id); });
}

void MeteredRunStore::Release(const std::string& owner) {
  // Returning a void expression is legal here: Timed's return type is deduced as void.
  return Timed("release", [&] { return inner_.Release(owner); });
}

std::optional<int64_t> MeteredRunStore::Waiting() {
  return Timed("waiting", [&] { return inner_.Waiting(); });
}

bool MeteredRunStore::CanWrite() {
  return Timed("can_write", [&] { return inner_.CanWrite(); });
}

InsertResult MeteredRunStore::Insert(const VerifiedRun& run) {
  return Timed("insert", [&] { return inner_.Insert(run); });
}

std::optional<std::vector<BoardEntry>> MeteredRunStore::Top(int count) {
  return Timed("top", [&] { return inner_.Top(count); });
}

std::optional<BoardEntry> MeteredRunStore::Rank(const std::string& player) {
  return Timed("rank", [&] { return inner_.Rank(player); });
}

std::optional<std::vector<BoardEntry>> MeteredRunStore::ReviewTop(int count) {
  return Timed("review_top", [&] { return inner_.ReviewTop(count); });
}

std::optional<std::string> MeteredRunStore::BoardOf(const std::string& id) {
  return Timed("board_of", [&] { return inner_.BoardOf(id); });
}

std::optional<StoredReplay> MeteredRunStore::ReplayOf(const std::string& id) {
  return Timed("replay_of", [&] { return inner_.ReplayOf(id); });
}

std::optional<std::vector<ReviewedRun>> MeteredRunStore::Reviewed(bool all) {
  return Timed("reviewed", [&] { return inner_.Reviewed(all); });
}

bool MeteredRunStore::Decide(const std::string& id, const std::string& board, int64_t now) {
  return Timed("decide", [&] { return inner_.Decide(id, board, now); });
}

}  // namespace sb::server
