#pragma once
// Where submissions and verified runs are kept. A submission is in the store before the server
// answers 202, and the verifiers take their work from it under a lease, so a crash or a restart
// loses nothing that was acknowledged. Two backends share one schema and one implementation
// (SqlRunStore); every value reaches the database as a bound parameter. Failures are values: a
// store that cannot answer says so in `error` and the server answers 503.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sb::server {

// The boards a verified run can be on: ranked, ranked apart until the operator decides (a run no
// person could play so), or taken off every board by the operator.
namespace Boards {
inline constexpr const char* kMain = "main";
inline constexpr const char* kReview = "review";
inline constexpr const char* kHidden = "hidden";
}  // namespace Boards

struct VerifiedRun {
  std::string replayHash;  // the run's identity: one run counts once
  std::string player;      // verbatim
  int32_t score = 0;       // as the server's own re-play counted it
  uint32_t diamonds = 0;
  uint32_t frames = 0;
  std::string version;
  int64_t submittedAt = 0;  // seconds since the epoch
  std::string board = Boards::kMain;
  std::string measures;
};

struct BoardEntry {
  int64_t rank = 0;
  std::string player;
  int32_t score = 0;
  uint32_t diamonds = 0;
  std::string id;  // the run behind the entry, to watch it
};

// A verified run's replay file as it was sent, and a tag that changes only with its bytes.
struct StoredReplay {
  std::string bytes;  // empty: no verified run of that id on a board
  std::string etag;
};

// A run the measures of its taps put under review, or one the operator decided on.
struct ReviewedRun {
  std::string id, player;
  int32_t score = 0;
  std::string board;
  std::string measures;  // JSON, as the verification measured the taps
};

// What became of a submission, as status lookups answer it.
struct Submission {
  std::string id;
  std::string player;
  std::string publicKey;
  std::string status;  // "queued", "verified", "duplicate", "refused", "name-taken" or "error"
  int32_t score = 0;
  uint32_t diamonds = 0;
  uint32_t frames = 0;
  bool matchesRecording = false;
  std::string reason;
  // Of a verified run: the board it is ranked on, and how its taps measured (JSON).
  std::string board = Boards::kMain;
  std::string measures;
};

struct NewSubmission {
  Submission submission;  // status "queued", or "refused" with its reason when the door refused it
  std::string bytesHash;  // of the replay file as sent: a refused run may come again mended
  std::string version;
  std::string replay;  // the file's bytes
  int64_t submittedAt = 0;
};

// A key may hold this many names; a name is bound to a key by the key's first verified run under it.
constexpr int64_t kNamesPerKey = 3;

enum class Admission {
  Added,         // new, or tried again after an error, a taken name or a refusal of other bytes
  Standing,      // known: `standing` is what became of it
  NameTaken,     // the name, or one that looks like it, belongs to another key
  TooManyNames,  // the name is free, but the key holds kNamesPerKey names already
  Failed,
};
struct Admitted {
  Admission kind = Admission::Failed;
  Submission standing;  // Added: the submission as kept (its name in the spelling it was bound in)
};

// A submission leased to one verifier until `leaseUntil`.
struct Lease {
  std::string id, player, version, replay;
  int64_t attempts = 0;
  int64_t failures = 0;  // fresh replayers that failed on it before (see GiveBack)
};
struct Claimed {
  bool ok = false;  // false: the store failed (see error)
  std::optional<Lease> lease;
};

enum class InsertResult { Stored, Duplicate, Failed };
// NameTaken: recorded, but as "name-taken" (the verdict was "verified").
enum class FinishResult { Done, NameTaken, LeaseLost, Failed };

class RunStore {
 public:
  virtual ~RunStore() = default;
  // Brings the schema up to date; false with the reason in error().
  virtual bool Migrate() = 0;
  virtual int SchemaVersion() = 0;
  virtual std::string error() const = 0;

  // Adds the submission unless its run is known, its name is another key's, or its key can bind no
  // more names. Claims no name: a name is bound when a run under it is verified.
  virtual Admitted Admit(const NewSubmission& s) = 0;
  // nullopt with error() set when the store failed; a submission with an empty id when there is none.
  virtual std::optional<Submission> Find(const std::string& id) = 0;
  // The oldest queued submission nobody holds a live lease on, leased to owner until now + seconds.
  virtual Claimed Claim(const std::string& owner, int64_t now, int64_t leaseSeconds) = 0;
  // Records the verdict (and, when verified, the run, binding its name to its key) if owner still
  // holds the lease. A verified run whose name was bound to another key meanwhile, or whose key
  // holds its names already, is recorded as "name-taken" instead, to be sent again under another.
  virtual FinishResult Finish(const std::string& owner, const Submission& verdict, const std::string& version) = 0;
  // Puts owner's leased submission back in the queue at once, one more failure counted: a
  // replayer failed on it, which says nothing of the run.
  virtual FinishResult GiveBack(const std::string& owner, const std::string& id) = 0;
  // Gives back owner's leases (a clean stop), so a restart carries on at once.
  virtual void Release(const std::string& owner) = 0;
  // Submissions waiting to be verified; nullopt when the store cannot answer.
  virtual std::optional<int64_t> Waiting() = 0;
  // Whether a write could be made now, learned without waiting: a database locked by another
  // program, or a disk without room, says no at once. False with the reason in error().
  virtual bool CanWrite() = 0;

  virtual InsertResult Insert(const VerifiedRun& run) = 0;
  // Best run of each player, best first; ties go to whoever sent the score first.
  virtual std::optional<std::vector<BoardEntry>> Top(int count) = 0;
  // The player's place on that board; an entry with rank 0 when the player has no run.
  virtual std::optional<BoardEntry> Rank(const std::string& player) = 0;

  // The board under review: each player's best run there, best first.
  virtual std::optional<std::vector<BoardEntry>> ReviewTop(int count) = 0;
  // The board a verified run is on ("" when the id names none).
  virtual std::optional<std::string> BoardOf(const std::string& id) = 0;
  // The replay of a verified run that is on a board (main or review).
  virtual std::optional<StoredReplay> ReplayOf(const std::string& id) = 0;
  // Runs under review, oldest first, or every run the operator decided on too (all).
  virtual std::optional<std::vector<ReviewedRun>> Reviewed(bool all) = 0;
  // Moves a verified run to a board ("main" to accept it, "hidden" to take it off), keeps the
  // player's best on the main board right, and logs the decision with its time; false when the
  // id names no verified run or the store failed (error()).
  virtual bool Decide(const std::string& id, const std::string& board, int64_t now) = 0;
};

}  // namespace sb::server
