#include "server/store_schema.h"

namespace sb::server {

const std::vector<std::string_view>& StoreSchema::Migrations() {
  static const std::vector<std::string_view> migrations = {
      // 1: every verified run, and each player's best for the board.
      "CREATE TABLE runs ("
      " replay_hash TEXT PRIMARY KEY,"
      " player TEXT NOT NULL,"
      " score INTEGER NOT NULL,"
      " diamonds BIGINT NOT NULL,"
      " frames BIGINT NOT NULL,"
      " version TEXT NOT NULL,"
      " submitted_at BIGINT NOT NULL,"
      " seq BIGINT NOT NULL);"
      "CREATE INDEX runs_by_player ON runs (player);"
      "CREATE TABLE best_scores ("
      " player TEXT PRIMARY KEY,"
      " score INTEGER NOT NULL,"
      " diamonds BIGINT NOT NULL,"
      " replay_hash TEXT NOT NULL,"
      " seq BIGINT NOT NULL);"
      "CREATE INDEX best_scores_by_rank ON best_scores (score DESC, seq)",
      // 2: submissions live in the store from the moment they are acknowledged (the queue is the
      // rows still "queued", leased to one verifier at a time); names belong to the first key that
      // claims them; the order of arrival comes from a counter, not from a scan of the runs.
      "CREATE TABLE submissions ("
      " id TEXT PRIMARY KEY,"
      " player TEXT NOT NULL,"
      " public_key TEXT NOT NULL,"
      " status TEXT NOT NULL,"
      " score INTEGER NOT NULL DEFAULT 0,"
      " diamonds BIGINT NOT NULL DEFAULT 0,"
      " frames BIGINT NOT NULL DEFAULT 0,"
      " matches INTEGER NOT NULL DEFAULT 0,"
      " reason TEXT NOT NULL DEFAULT '',"
      " bytes_hash TEXT NOT NULL,"
      " version TEXT NOT NULL,"
      " replay TEXT NOT NULL,"
      " submitted_at BIGINT NOT NULL,"
      " seq BIGINT NOT NULL,"
      " lease_owner TEXT NOT NULL DEFAULT '',"
      " lease_until BIGINT NOT NULL DEFAULT 0,"
      " attempts INTEGER NOT NULL DEFAULT 0);"
      "CREATE INDEX submissions_waiting ON submissions (status, seq);"
      "CREATE TABLE player_keys (player TEXT PRIMARY KEY, public_key TEXT NOT NULL);"
      "CREATE TABLE counters (name TEXT PRIMARY KEY, value BIGINT NOT NULL);"
      "INSERT INTO counters (name, value) SELECT 'seq', COALESCE(MAX(seq), 0) FROM runs;"
      "CREATE INDEX runs_by_seq ON runs (seq)",
      // 3: a run no person could play so is ranked apart, under review, until the operator accepts
      // or hides it; each decision is kept; how the run's taps measured is kept with it.
      "ALTER TABLE runs ADD COLUMN board TEXT NOT NULL DEFAULT 'main';"
      "ALTER TABLE runs ADD COLUMN measures TEXT NOT NULL DEFAULT '';"
      "CREATE INDEX runs_by_board ON runs (board, score DESC, seq);"
      "CREATE TABLE review_log (at BIGINT NOT NULL, id TEXT NOT NULL, board TEXT NOT NULL)",
      // 4: a submission that was refused or failed keeps its verdict and its bytes' hash, not its
      // replay (a sender could otherwise fill the disk with refusals).
      "UPDATE submissions SET replay = '' WHERE status NOT IN ('queued', 'verified')",
      // 5: a name belongs to the key of its first verified run, and names that look alike are one:
      // kept by the name's skeleton. The store binds the names already ranked (kRankedNames).
      "CREATE TABLE player_names ("
      " skeleton TEXT PRIMARY KEY,"
      " player TEXT NOT NULL,"
      " public_key TEXT NOT NULL,"
      " seq BIGINT NOT NULL);"
      "CREATE INDEX player_names_by_key ON player_names (public_key)",
      // 6: how often a fresh replayer failed on a submission (died, ran out of time, could not
      // start): the server's trouble, counted apart from the run's leases.
      "ALTER TABLE submissions ADD COLUMN failures INTEGER NOT NULL DEFAULT 0",
  };
  return migrations;
}

}  // namespace sb::server
