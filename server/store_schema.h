#pragma once
// The schema both stores share: migrations in order (written in the SQL that SQLite and PostgreSQL
// both accept) and the statements the stores run, with $1.. placeholders for bound values.
#include <string_view>
#include <vector>

namespace sb::server {

class StoreSchema {
 public:
  // Migration n (1-based) is element n - 1; applied ones are recorded in schema_version.
  static const std::vector<std::string_view>& Migrations();

  static constexpr std::string_view kCreateVersionTable =
      "CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)";
  static constexpr std::string_view kReadVersion = "SELECT COALESCE(MAX(version), 0) FROM schema_version";
  static constexpr std::string_view kRecordVersion = "INSERT INTO schema_version (version) VALUES ($1)";
  // One row counts up: constant time, and under PostgreSQL's row lock no two servers get one number.
  static constexpr std::string_view kNextSeq =
      "UPDATE counters SET value = value + 1 WHERE name = 'seq' RETURNING value";
  // $1 hash, $2 player, $3 score, $4 diamonds, $5 frames, $6 version, $7 submitted, $8 seq, $9 board,
  // $10 measures
  static constexpr std::string_view kInsertRun =
      "INSERT INTO runs (replay_hash, player, score, diamonds, frames, version, submitted_at, seq, board, measures) "
      "VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10) ON CONFLICT (replay_hash) DO NOTHING";
  static constexpr std::string_view kUpsertBest =
      "INSERT INTO best_scores (player, score, diamonds, replay_hash, seq) VALUES ($1, $2, $3, $4, $5) "
      "ON CONFLICT (player) DO UPDATE SET score = excluded.score, diamonds = excluded.diamonds, "
      "replay_hash = excluded.replay_hash, seq = excluded.seq WHERE excluded.score > best_scores.score";
  static constexpr std::string_view kTop =
      "SELECT player, score, diamonds, replay_hash FROM best_scores ORDER BY score DESC, seq ASC LIMIT $1";
  // Each player's best under review, ties to the first sent, as the main board ranks them.
  static constexpr std::string_view kReviewTop =
      "SELECT r.player, r.score, r.diamonds, r.replay_hash FROM runs r WHERE r.board = 'review' AND NOT EXISTS "
      "(SELECT 1 FROM runs o WHERE o.board = 'review' AND o.player = r.player AND "
      "(o.score > r.score OR (o.score = r.score AND o.seq < r.seq))) ORDER BY r.score DESC, r.seq ASC LIMIT $1";
  static constexpr std::string_view kBoardOf = "SELECT board FROM runs WHERE replay_hash = $1";
  static constexpr std::string_view kReplayOf =
      "SELECT s.replay, s.bytes_hash FROM submissions s JOIN runs r ON r.replay_hash = s.id "
      "WHERE s.id = $1 AND r.board <> 'hidden'";
  // $1: 1 for decided runs too
  static constexpr std::string_view kReviewed =
      "SELECT replay_hash, player, score, board, measures FROM runs WHERE board = 'review' OR "
      "($1 = 1 AND replay_hash IN (SELECT id FROM review_log)) ORDER BY seq";
  static constexpr std::string_view kRunOf = "SELECT player FROM runs WHERE replay_hash = $1";
  static constexpr std::string_view kSetBoard = "UPDATE runs SET board = $2 WHERE replay_hash = $1";
  static constexpr std::string_view kDropBest = "DELETE FROM best_scores WHERE player = $1";
  static constexpr std::string_view kBestRunOf =
      "SELECT score, diamonds, replay_hash, seq FROM runs WHERE player = $1 AND board = 'main' "
      "ORDER BY score DESC, seq ASC LIMIT 1";
  static constexpr std::string_view kLogDecision = "INSERT INTO review_log (at, id, board) VALUES ($1, $2, $3)";
  static constexpr std::string_view kBestOf = "SELECT score, diamonds, seq FROM best_scores WHERE player = $1";
  static constexpr std::string_view kAhead =
      "SELECT COUNT(*) FROM best_scores WHERE score > $1 OR (score = $1 AND seq < $2)";

  // Names by their skeletons: $1 skeleton, $2 player as bound, $3 key, $4 the binding run's seq.
  static constexpr std::string_view kNameOf = "SELECT player, public_key FROM player_names WHERE skeleton = $1";
  static constexpr std::string_view kNamesOfKey = "SELECT COUNT(*) FROM player_names WHERE public_key = $1";
  static constexpr std::string_view kBindName =
      "INSERT INTO player_names (skeleton, player, public_key, seq) VALUES ($1, $2, $3, $4) "
      "ON CONFLICT (skeleton) DO NOTHING";
  // The migration that keys names by skeleton binds those already ranked, in the order of their
  // first runs, from the table it then drops.
  static constexpr int kNamesBySkeleton = 5;
  static constexpr std::string_view kRankedNames =
      "SELECT k.player, k.public_key, MIN(r.seq) FROM player_keys k JOIN runs r ON r.player = k.player "
      "GROUP BY k.player, k.public_key ORDER BY MIN(r.seq)";
  static constexpr std::string_view kDropNamesByText = "DROP TABLE player_keys";
  static constexpr std::string_view kFind =
      "SELECT id, player, public_key, status, score, diamonds, frames, matches, reason, bytes_hash "
      "FROM submissions WHERE id = $1";
  // $1 id, $2 player, $3 key, $4 status, $5 reason, $6 bytes hash, $7 version, $8 replay (base64),
  // $9 submitted, $10 seq
  static constexpr std::string_view kAdd =
      "INSERT INTO submissions (id, player, public_key, status, reason, bytes_hash, version, replay, submitted_at, seq) "
      "VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10) ON CONFLICT (id) DO NOTHING";
  // The same columns, over a submission that ended in an error or a refusal of other bytes.
  static constexpr std::string_view kRequeue =
      "UPDATE submissions SET player = $2, public_key = $3, status = $4, reason = $5, bytes_hash = $6, "
      "version = $7, replay = $8, submitted_at = $9, lease_owner = '', lease_until = 0, attempts = 0, failures = 0 "
      "WHERE id = $1 AND status IN ('error', 'refused')";
  // $1 owner, $2 now, $3 lease seconds. PostgreSQL adds FOR UPDATE SKIP LOCKED to the inner select.
  static constexpr std::string_view kClaimHead =
      "UPDATE submissions SET lease_owner = $1, lease_until = $2 + $3, attempts = attempts + 1 "
      "WHERE id = (SELECT id FROM submissions WHERE status = 'queued' AND lease_until < $2 ORDER BY seq LIMIT 1";
  static constexpr std::string_view kClaimTail = ") RETURNING id, player, version, replay, attempts, failures";
  // $1 id, $2 owner, $3 status, $4 score, $5 diamonds, $6 frames, $7 matches, $8 reason. Only a
  // verified run keeps its replay: a verdict and the bytes' hash are all a refusal needs to stand.
  static constexpr std::string_view kFinish =
      "UPDATE submissions SET status = $3, score = $4, diamonds = $5, frames = $6, matches = $7, reason = $8, "
      "replay = CASE WHEN $3 = 'verified' THEN replay ELSE '' END, "
      "lease_owner = '', lease_until = 0 WHERE id = $1 AND lease_owner = $2 AND status = 'queued'";
  // $1 id, $2 owner: the run goes back to the queue, at once, with one more failure counted.
  static constexpr std::string_view kGiveBack =
      "UPDATE submissions SET lease_owner = '', lease_until = 0, failures = failures + 1 "
      "WHERE id = $1 AND lease_owner = $2 AND status = 'queued'";
  static constexpr std::string_view kSeqOf = "SELECT seq, submitted_at, public_key FROM submissions WHERE id = $1";
  static constexpr std::string_view kRelease =
      "UPDATE submissions SET lease_owner = '', lease_until = 0 WHERE lease_owner = $1 AND status = 'queued'";
  // Every lease a live server may hold: for a store that only one server can open at a time.
  static constexpr std::string_view kReleaseAll =
      "UPDATE submissions SET lease_owner = '', lease_until = 0 WHERE lease_owner <> '' AND status = 'queued'";
  static constexpr std::string_view kWaiting = "SELECT COUNT(*) FROM submissions WHERE status = 'queued'";
};

}  // namespace sb::server
