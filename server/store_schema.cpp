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
  };
  return migrations;
}

}  // namespace sb::server
