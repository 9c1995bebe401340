// Names in both stores: bound to a key by the key's first verified run under them, never by a
// submission; look-alikes are one name; a key holds at most three; names already on the board of
// an older database keep their keys.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "server/player_name.h"
#include "server/store_schema.h"
#include "tests/engine/temp_folder.h"
#include "tests/server/store_backends.h"

namespace sb::server {
namespace {

using test::TempFolder;

class NameStore {
 public:
  explicit NameStore(RunStore& store) : store_(store) {}
  // A submission of a new run under player from key, as the door admits it.
  Admitted Send(const std::string& player, const std::string& key, const std::string& status = "queued") {
    NewSubmission n;
    n.submission = {"run-" + std::to_string(++runs_), player, key, status};
    n.bytesHash = n.submission.id;
    n.version = "0.1.0";
    n.replay = "bytes";
    n.submittedAt = 1700000000;
    return store_.Admit(n);
  }
  // The oldest queued submission played to this verdict; the status it was recorded with.
  std::string Settle(const std::string& status) {
    Claimed c = store_.Claim("verifier", ++now_, 60);
    if (!c.lease) return "nothing to settle: " + store_.error();
    Submission verdict{c.lease->id, c.lease->player, "", status};
    verdict.score = 10;
    FinishResult result = store_.Finish("verifier", verdict, "0.1.0");
    if (result != FinishResult::Done && result != FinishResult::NameTaken) return "not recorded: " + store_.error();
    std::string recorded = store_.Find(c.lease->id)->status;
    if ((result == FinishResult::NameTaken) != (recorded == "name-taken" && status == "verified"))
      return "said otherwise than recorded: " + recorded;
    return recorded;
  }
  // Sent and verified at once.
  std::string Verify(const std::string& player, const std::string& key) {
    Admitted a = Send(player, key);
    if (a.kind != Admission::Added) return "not admitted";
    return Settle("verified");
  }
  std::vector<std::string> Board() {
    std::vector<std::string> names;
    for (const BoardEntry& e : store_.Top(100).value_or(std::vector<BoardEntry>{})) names.push_back(e.player);
    return names;
  }

 private:
  RunStore& store_;
  int runs_ = 0;
  int64_t now_ = 100;
};

class NameBindingTest : public testing::TestWithParam<Backend> {
 protected:
  void SetUp() override {
    store = GetParam().open(temp);
    if (!store) GTEST_SKIP() << kNoPostgres;
    ASSERT_TRUE(store->Migrate()) << store->error();
    names = std::make_unique<NameStore>(*store);
  }
  TempFolder temp;
  std::unique_ptr<RunStore> store;
  std::unique_ptr<NameStore> names;
};

TEST_P(NameBindingTest, ARefusedOrFailedRunClaimsNoName) {
  EXPECT_EQ(names->Send("Ann", "mallory", "refused").kind, Admission::Added);  // refused at the door
  ASSERT_EQ(names->Send("Ann", "mallory").kind, Admission::Added);
  EXPECT_EQ(names->Settle("refused"), "refused");
  ASSERT_EQ(names->Send("Ann", "mallory").kind, Admission::Added);
  EXPECT_EQ(names->Settle("error"), "error");
  EXPECT_EQ(names->Verify("Ann", "ann's key"), "verified") << "the name was still free";
  EXPECT_EQ(names->Send("Ann", "mallory").kind, Admission::NameTaken);
  EXPECT_EQ(names->Board(), (std::vector<std::string>{"Ann"}));
}

// Two keys send under one name before either is verified: the first verified keeps it; the other's
// run is recorded as under a taken name, to be sent again under another.
TEST_P(NameBindingTest, TheFirstVerifiedRunBindsTheNameNotTheFirstSubmission) {
  ASSERT_EQ(names->Send("Ann", "early key").kind, Admission::Added);
  ASSERT_EQ(names->Send("ann", "late key").kind, Admission::Added);
  EXPECT_EQ(names->Settle("refused"), "refused");  // the early key's run
  EXPECT_EQ(names->Settle("verified"), "verified");
  ASSERT_EQ(names->Send("Ann", "early key").kind, Admission::NameTaken);
  EXPECT_EQ(names->Board(), (std::vector<std::string>{"ann"}));

  ASSERT_EQ(names->Send("Bea", "first").kind, Admission::Added);
  ASSERT_EQ(names->Send("BEA", "second").kind, Admission::Added);
  EXPECT_EQ(names->Settle("verified"), "verified");
  EXPECT_EQ(names->Settle("verified"), "name-taken");
  EXPECT_EQ(names->Board(), (std::vector<std::string>{"ann", "Bea"}));
}

// The owner's runs rank under the spelling the name was bound in, however it is written later.
TEST_P(NameBindingTest, TheOwnersOtherSpellingsRankAsTheBoundName) {
  ASSERT_EQ(names->Verify("Zo\u00EB", "zoe's key"), "verified");
  Admitted again = names->Send("ZO\u00CB", "zoe's key");
  ASSERT_EQ(again.kind, Admission::Added);
  EXPECT_EQ(again.standing.player, "Zo\u00EB");
  EXPECT_EQ(names->Settle("verified"), "verified");
  EXPECT_EQ(names->Board(), (std::vector<std::string>{"Zo\u00EB"}));
}

TEST_P(NameBindingTest, AKeyHoldsAtMostThreeNames) {
  for (const char* n : {"one", "two"}) ASSERT_EQ(names->Verify(n, "k"), "verified") << n;
  ASSERT_EQ(names->Send("three", "k").kind, Admission::Added);
  ASSERT_EQ(names->Send("four", "k").kind, Admission::Added);  // two names still free when sent
  EXPECT_EQ(names->Settle("verified"), "verified");
  EXPECT_EQ(names->Settle("verified"), "name-taken");
  EXPECT_EQ(names->Send("five", "k").kind, Admission::TooManyNames);
  EXPECT_EQ(names->Send("TWO", "k").kind, Admission::Added) << "its own names stay its own";
  EXPECT_EQ(names->Send("five", "another key").kind, Admission::Added);
}

// A name bound by one key, and one that looks like it sent by another.
struct LookAlike {
  const char* name;
  const char* bound;
  const char* sent;
  bool taken;
};

class LookAlikeTest : public testing::TestWithParam<std::tuple<Backend, LookAlike>> {
 protected:
  void SetUp() override {
    store = std::get<0>(GetParam()).open(temp);
    if (!store) GTEST_SKIP() << kNoPostgres;
    ASSERT_TRUE(store->Migrate()) << store->error();
  }
  TempFolder temp;
  std::unique_ptr<RunStore> store;
};

TEST_P(LookAlikeTest, IsOneNameWithTheNameItLooksLike) {
  const LookAlike& c = std::get<1>(GetParam());
  NameStore names(*store);
  ASSERT_EQ(names.Verify(c.bound, "owner"), "verified");
  EXPECT_EQ(names.Send(c.sent, "another").kind, c.taken ? Admission::NameTaken : Admission::Added)
      << "skeletons " << NameSkeleton(c.bound) << " and " << NameSkeleton(c.sent);
}

const LookAlike kLookAlikes[] = {
    {"SameName", "Ann", "Ann", true},
    {"LowerCase", "Ann", "ann", true},
    {"UpperCase", "Ann", "ANN", true},
    {"CyrillicA", "Ann", "\u0410nn", true},
    {"FullwidthLetters", "Ann", "\uFF21\uFF4E\uFF4E", true},
    {"HangulFillerAfter", "Ann", "Ann\u3164", true},
    {"DigitOneForL", "Bill", "Bi11", true},
    {"DotlessI", "Liam", "L\u0131am", true},
    {"LongS", "Rosa", "Ro\u017Fa", true},
    {"RNForM", "Amy", "Arny", true},
    {"DecomposedAccent", "Zo\u00EB", "Zoe\u0308", true},
    {"AnotherName", "Ann", "Anna", false},
    {"AnAccentMakesAnotherName", "Zo\u00EB", "Zoe", false},
};

std::string LookAlikeName(const testing::TestParamInfo<std::tuple<Backend, LookAlike>>& p) {
  return std::string(std::get<0>(p.param).name) + "_" + std::get<1>(p.param).name;
}

const Backend kBackends[] = {{"Sqlite", OpenSqlite}, {"Postgres", OpenPostgres}};
INSTANTIATE_TEST_SUITE_P(Stores, NameBindingTest, testing::ValuesIn(kBackends),
                         [](const testing::TestParamInfo<Backend>& p) { return std::string(p.param.name); });
INSTANTIATE_TEST_SUITE_P(Stores, LookAlikeTest, testing::Combine(testing::ValuesIn(kBackends), testing::ValuesIn(kLookAlikes)),
                         LookAlikeName);

// An older database bound names by their text when a submission first used them: those with a run
// on the board keep their keys (the first ranked of look-alikes keeps the name); a name only a
// refused or waiting submission used is free again.
class NameMigrationTest : public testing::TestWithParam<Backend> {
 protected:
  TempFolder temp;
};

TEST_P(NameMigrationTest, RankedNamesKeepTheirKeysAndUnrankedOnesAreFree) {
  if (!GetParam().open(temp)) GTEST_SKIP() << kNoPostgres;
  {
    auto db = Peek(GetParam(), temp);
    ASSERT_TRUE(db->Run(StoreSchema::kCreateVersionTable, {})) << db->error();
    for (int64_t n = 1; n <= 2; ++n)
      ASSERT_TRUE(db->Script(StoreSchema::Migrations()[n - 1]) && db->Run(StoreSchema::kRecordVersion, {n}))
          << db->error();
    struct Claim {
      const char* player;
      const char* key;
      int64_t runSeq;  // 0: no run on the board
    };
    for (Claim c : {Claim{"Ann", "key-1", 5}, Claim{"Bob", "key-2", 0}, Claim{"ann", "key-3", 9}}) {
      ASSERT_TRUE(db->Run("INSERT INTO player_keys (player, public_key) VALUES ($1, $2)", {c.player, c.key}))
          << db->error();
      if (!c.runSeq) continue;
      // The runs table as the second migration made it.
      ASSERT_TRUE(db->Run("INSERT INTO runs (replay_hash, player, score, diamonds, frames, version, submitted_at, seq) "
                          "VALUES ($1, $2, 10, 1, 600, '0.1.0', 1700000000, $3)",
                          {std::string("hash-") + c.player, c.player, c.runSeq}))
          << db->error();
    }
  }
  auto reopened = Reopen(GetParam(), temp);
  ASSERT_TRUE(reopened->Migrate()) << reopened->error();
  NameStore names(*reopened);
  EXPECT_EQ(names.Send("ANN", "key-1").kind, Admission::Added);
  EXPECT_EQ(names.Send("ann", "key-3").kind, Admission::NameTaken) << "a look-alike ranked later";
  EXPECT_EQ(names.Send("Bob", "key-4").kind, Admission::Added) << "no run of Bob's was verified";
}

INSTANTIATE_TEST_SUITE_P(Stores, NameMigrationTest, testing::ValuesIn(kBackends),
                         [](const testing::TestParamInfo<Backend>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace sb::server
