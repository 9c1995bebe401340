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
  static constexpr std::string_view kNextSeq = "SELECT COALESCE(MAX(seq), 0) + 1 FROM runs";
  // $1 hash, $2 player, $3 score, $4 diamonds, $5 frames, $6 version, $7 submitted, $8 seq
  static constexpr std::string_view kInsertRun =
      "INSERT INTO runs (replay_hash, player, score, diamonds, frames, version, submitted_at, seq) "
      "VALUES ($1, $2, $3, $4, $5, $6, $7, $8) ON CONFLICT (replay_hash) DO NOTHING";
  static constexpr std::string_view kUpsertBest =
      "INSERT INTO best_scores (player, score, diamonds, replay_hash, seq) VALUES ($1, $2, $3, $4, $5) "
      "ON CONFLICT (player) DO UPDATE SET score = excluded.score, diamonds = excluded.diamonds, "
      "replay_hash = excluded.replay_hash, seq = excluded.seq WHERE excluded.score > best_scores.score";
  static constexpr std::string_view kTop =
      "SELECT player, score, diamonds FROM best_scores ORDER BY score DESC, seq ASC LIMIT $1";
  static constexpr std::string_view kBestOf = "SELECT score, diamonds, seq FROM best_scores WHERE player = $1";
  static constexpr std::string_view kAhead =
      "SELECT COUNT(*) FROM best_scores WHERE score > $1 OR (score = $1 AND seq < $2)";
};

}  // namespace sb::server
