#pragma once
// Where verified runs are kept. Two backends share one schema and one list of migrations; every
// value reaches the database as a bound parameter. Failures are values: a store that cannot answer
// says so in `error` and the server answers 503.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sb::server {

struct VerifiedRun {
  std::string replayHash;  // SHA-256 of the replay, hex: one replay counts once
  std::string player;      // verbatim
  int32_t score = 0;       // as the server's own re-play counted it
  uint32_t diamonds = 0;
  uint32_t frames = 0;
  std::string version;
  int64_t submittedAt = 0;  // seconds since the epoch
};

struct BoardEntry {
  int64_t rank = 0;
  std::string player;
  int32_t score = 0;
  uint32_t diamonds = 0;
};

enum class InsertResult { Stored, Duplicate, Failed };

class RunStore {
 public:
  virtual ~RunStore() = default;
  // Brings the schema up to date; false with the reason in error().
  virtual bool Migrate() = 0;
  virtual InsertResult Insert(const VerifiedRun& run) = 0;
  // Best run of each player, best first; ties go to whoever reached the score first.
  virtual std::optional<std::vector<BoardEntry>> Top(int count) = 0;
  // The player's place on that board; an entry with rank 0 when the player has no run.
  virtual std::optional<BoardEntry> Rank(const std::string& player) = 0;
  virtual int SchemaVersion() = 0;
  virtual std::string error() const = 0;
};

}  // namespace sb::server
