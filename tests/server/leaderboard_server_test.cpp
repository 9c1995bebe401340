// The server end to end, on loopback: it stores the score its own re-play counted, whatever the
// submission claims, refuses what it cannot play, and keeps answering reads while it verifies.
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <thread>
#include <vector>

#include <algorithm>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/data_folders.h"
#include "replay/replay_format.h"
#include "replay/replay_player.h"
#include "server/encoding.h"
#include "server/leaderboard_server.h"
#include "server/run_identity.h"
#include "server/sqlite_run_store.h"
#include "sim/simulator.h"
#include "tests/engine/log_capture.h"
#include "tests/engine/temp_folder.h"
#include "tests/server/server_fixture.h"
#include "tests/server/store_backends.h"

namespace sb::server {
namespace {

using nlohmann::json;
using test::TempFolder;

// Starts a LeaderboardServer through the fixture, posts runs to it over HTTP and checks the
// answers and the board. Most tests decode one shared honest run, edit the copy, then encode and
// sign it anew. A send answered 202 still has its re-play ahead, so a test waits for the server to
// settle before it reads a verdict. The parameterized suites take their edits and expected answers
// from tables, while the tests on the plain fixture start a server with limits of their own.
class LeaderboardServerTest : public ServerFixture {
 protected:
  // Keeps the address of what HonestRun returns, so that string has to outlive the suite. The
  // derived suites inherit this and share the pointer; tests edit decoded copies and leave the
  // string alone.
  static void SetUpTestSuite() { honest = &HonestRun(); }
  void SetUp() override {
    ServerConfig c;
    // Keeps the submission rate out of the way: several tests post a few times in a row and expect
    // answers other than 429.
    c.submitPerSecond = 0;
    c.maxFrames = 20'000;
    StartServer(c);
  }
  static const std::string* honest;
};
const std::string* LeaderboardServerTest::honest = nullptr;

TEST_F(LeaderboardServerTest, AnHonestRunIsRankedWithItsScore) {
  int32_t score = TrueScore(*honest);
  // Guards the checks below: a run that ended almost at once would say little about how scores are
  // counted.
  ASSERT_GT(score, 5);
  json s = SubmitAndSettle(Submission("Zoë \"the ball\" O'Neil", *honest));
  EXPECT_EQ(s["status"], "verified") << s.dump();
  EXPECT_EQ(s["score"], score);
  EXPECT_EQ(s["matchesRecording"], true);
  json top = Get("/api/top?n=10").body;
  ASSERT_EQ(top["entries"].size(), 1u) << top.dump();
  EXPECT_EQ(top["entries"][0]["player"], "Zoë \"the ball\" O'Neil");
  EXPECT_EQ(top["entries"][0]["score"], score);
  // Passed as parameters so that the client escapes the quotes, spaces and non-ASCII letter of the
  // name in the query.
  httplib::Params params = {{"player", "Zoë \"the ball\" O'Neil"}};
  auto rank = client->Get("/api/rank", params, {});
  ASSERT_TRUE(rank);
  EXPECT_EQ(json::parse(rank->body)["rank"], 1) << rank->body;
  // Player, run and key are unchanged, so the answer is 200 with the verdict already reached, not
  // 202 with one to wait for.
  Answer again = Post(Submission("Zoë \"the ball\" O'Neil", *honest));
  EXPECT_EQ(again.status, 200) << "the same run again is the same submission";
  EXPECT_EQ(again.body["status"], "verified");
}

// A ranked run can be watched: its row names it, and its file comes back as it was sent, with a tag
// that lets a client ask again for nothing.
TEST_F(LeaderboardServerTest, ARankedRunsReplayIsServedByTheIdOnItsRow) {
  json s = SubmitAndSettle(Submission("ann", *honest));
  ASSERT_EQ(s["status"], "verified") << s.dump();
  EXPECT_EQ(s["board"], "main");
  json top = Get("/api/top").body;
  ASSERT_EQ(top["entries"].size(), 1u) << top.dump();
  std::string id = top["entries"][0].value("id", "");
  EXPECT_EQ(id, s["id"]);
  auto replay = client->Get(("/api/runs/" + id + "/replay").c_str());
  ASSERT_TRUE(replay);
  EXPECT_EQ(replay->status, 200);
  EXPECT_TRUE(replay->body == *honest) << "the file as sent";
  std::string etag = replay->get_header_value("ETag");
  ASSERT_FALSE(etag.empty());
  auto again = client->Get(("/api/runs/" + id + "/replay").c_str(), {{"If-None-Match", etag}});
  ASSERT_TRUE(again);
  EXPECT_EQ(again->status, 304);
  EXPECT_TRUE(again->body.empty());
  EXPECT_EQ(Get("/api/runs/" + std::string(64, 'a') + "/replay").status, 404);
  EXPECT_EQ(Get("/api/runs/not-an-id/replay").status, 404);
  EXPECT_TRUE(Get("/api/top?board=review").body["entries"].empty());
  EXPECT_EQ(Get("/api/top?board=elsewhere").status, 400);
}

// Runs the game cannot make: each is refused, with its reason, and nothing reaches the board.
struct Forgery {
  const char* name;
  // Changes a decoded copy in place, before it is encoded and signed.
  void (*edit)(Replay& replay);
  // A fragment looked for in the verdict's reason; the wording around it may change.
  const char* reason;
};

class ForgedReplayTest : public LeaderboardServerTest, public testing::WithParamInterface<Forgery> {};

// Signing comes after the edit, so the signature fits the forged bytes and the refusal has to come
// from the replay's content. The verdict is fetched by the id in the answer once the server is
// idle: these runs are taken in and judged, unlike the rows of kBad, which are turned away in the
// answer itself.
TEST_P(ForgedReplayTest, IsRefusedWithItsReason) {
  Replay replay = *ReplayFormat::Decode(*honest).replay;
  GetParam().edit(replay);
  Answer a = Post(Submission("mallory", ReplayFormat::Encode(replay)));
  server->WaitIdle();
  json s = Get("/api/runs/" + a.body.value("id", std::string())).body;
  EXPECT_EQ(s["status"], "refused") << a.body.dump() << s.dump();
  EXPECT_NE(s.value("reason", "").find(GetParam().reason), std::string::npos) << s.dump();
  EXPECT_TRUE(Get("/api/top").body["entries"].empty());
}

// Replaces the whole timeline with 20,000 frames of dt seconds and a key tap on each. At 1e-6 the
// run lasts 0.02 seconds of game time in total. The count equals the maxFrames set in SetUp, so
// the length limit does not refuse these runs before their frame times are looked at.
void TapEveryFrame(Replay& r, float dt) {
  r.frameTimes.assign(20'000, dt);
  r.inputs.clear();
  for (uint32_t f = 0; f < r.frameTimes.size(); ++f) {
    ReplayInput in;
    in.frame = f;
    in.input.keyTap = true;
    r.inputs.push_back(in);
  }
}

const Forgery kForgeries[] = {
    {"ZeroLengthFramesEachWithATap", [](Replay& r) { TapEveryFrame(r, 0); }, "outside"},
    {"MicrosecondFrames", [](Replay& r) { TapEveryFrame(r, 1e-6f); }, "outside"},
    {"FramesLongerThanTheClamp", [](Replay& r) { r.frameTimes[10] = 0.5f; }, "frame 10 lasts"},
    {"ClockStoppedAtLoad", [](Replay& r) { r.clock.timeScale = 0; }, "not 1"},
    {"ClockHeldAtLoad", [](Replay& r) { r.clock.gameHeld = true; }, "held"},
    {"TapsFasterThanAPerson",
     [](Replay& r) {
       auto tap = std::find_if(r.inputs.begin(), r.inputs.end(),
                               [](const ReplayInput& in) { return in.input.pointerPressed || in.input.keyTap; });
       ReplayInput again = *tap;
       again.frame = tap->frame + 1;  // the next frame of a 120 Hz display: at most a sixtieth of a second later
       r.frameTimes[tap->frame] = r.frameTimes[again.frame] = 1 / 120.f;
       auto next = tap + 1;
       if (next != r.inputs.end() && next->frame == again.frame) *next = again;
       else r.inputs.insert(next, again);
     },
     "faster than a person"},
    {"FirstHalfOfARun", [](Replay& r) {
       r.frameTimes.resize(r.frameTimes.size() / 2);
       while (!r.inputs.empty() && r.inputs.back().frame >= r.frameTimes.size()) r.inputs.pop_back();
     }, "did not end"},
    // A recording ends on the frame the ball fell: played on after it, the re-play (another key's
    // copy, say) falls early and would rank whatever score it fell at.
    {"PlayedOnAfterTheFall", [](Replay& r) { r.frameTimes.resize(r.frameTimes.size() + 600, 1 / 60.f); },
     "600 frames after the ball fell"},
    {"OutcomeInTheReplayEdited", [](Replay& r) { r.outcome.score = 99999; }, "does not match"},
    // Another path: the recorded taps miss its turns, and the ball falls long before the end.
    {"AnotherSeedsPath", [](Replay& r) { r.random = {9, 8, 7, 6}; }, "after the ball fell"},
};
INSTANTIATE_TEST_SUITE_P(Forgeries, ForgedReplayTest, testing::ValuesIn(kForgeries),
                         [](const testing::TestParamInfo<Forgery>& p) { return std::string(p.param.name); });

// The same run with bytes that do not decide it changed, sent again by its player under another
// name: one entry on the board, the first send's.
struct Variant {
  const char* name;
  void (*edit)(Replay& replay);
};

class ResentVariantTest : public LeaderboardServerTest, public testing::WithParamInterface<Variant> {};

// The second send is validly signed and carries another name, yet must get 200 and the first id. A
// run is recognised by what decides its play, not by its exact bytes or the name it came under.
TEST_P(ResentVariantTest, CountsOnceForTheFirstSend) {
  json first = SubmitAndSettle(Submission("ann", *honest));
  ASSERT_EQ(first["status"], "verified") << first.dump();
  Replay replay = *ReplayFormat::Decode(*honest).replay;
  GetParam().edit(replay);
  Answer a = Post(Submission("annie", ReplayFormat::Encode(replay)));
  EXPECT_EQ(a.status, 200) << a.body.dump();
  EXPECT_EQ(a.body["id"], first["id"]) << a.body.dump();
  // Lets a re-play finish if one was queued after all, so that a second entry would show on the
  // board.
  server->WaitIdle();
  json top = Get("/api/top").body;
  ASSERT_EQ(top["entries"].size(), 1u) << top.dump();
  EXPECT_EQ(top["entries"][0]["player"], "ann");
}

// AsSent leaves the replay alone, so the name is all that differs. The wall clock edit wraps to
// stay within 0 to 999: 995 becomes 2. Whitespace around the prefs leaves their JSON value as it
// was; empty prefs are skipped, since whitespace alone would not be JSON.
const Variant kVariants[] = {
    {"AsSent", [](Replay&) {}},
    {"OutcomeEdited", [](Replay& r) { r.outcome.score = 99999; }},
    {"WallClockMillisecondsMoved", [](Replay& r) { r.clock.wallStartMillis = (r.clock.wallStartMillis + 7) % 1000; }},
    {"ScreenSizeChanged", [](Replay& r) { r.screenWidth += 1; }},
    {"PrefsSpacedDifferently", [](Replay& r) { if (!r.prefs.empty()) r.prefs = " " + r.prefs + "\n"; }},
};
INSTANTIATE_TEST_SUITE_P(Variants, ResentVariantTest, testing::ValuesIn(kVariants),
                         [](const testing::TestParamInfo<Variant>& p) { return std::string(p.param.name); });

// A player's run copied on its way and sent first by someone else, under their own key and name,
// in each way the copier can shape it: never ranked for the copier, and the player's own send,
// coming after, is ranked under the player's name.
struct Interception {
  const char* name;
  // The copy as the attacker sends it, signed with their key.
  std::string (*copy)(const std::string& run, const SigningKey& attacker);
  int status;          // the answer to the copy
  const char* refusal;  // in the copy's error (answered at once) or its verdict (after the re-play)
};

class InterceptedRunTest : public LeaderboardServerTest, public testing::WithParamInterface<Interception> {};

// The order matters: the copy goes first and is fully settled before the player's own send. Had
// the copy claimed the run, the player would get the copy's verdict or be treated as a repeat, and
// the checks on the board at the end would fail.
TEST_P(InterceptedRunTest, CannotBeTakenAndDoesNotStandInThePlayersWay) {
  std::string copy = GetParam().copy(*honest, *otherKey);
  Answer stolen = Post(Submission("mallory", copy, &*otherKey));
  EXPECT_EQ(stolen.status, GetParam().status) << stolen.body.dump();
  server->WaitIdle();
  json verdict = stolen.status == 202 ? Get("/api/runs/" + stolen.body.value("id", "")).body : stolen.body;
  if (stolen.status == 202) {
    EXPECT_EQ(verdict["status"], "refused") << verdict.dump();
  }
  EXPECT_NE(verdict.dump().find(GetParam().refusal), std::string::npos) << verdict.dump();
  EXPECT_TRUE(Get("/api/top").body["entries"].empty());
  if (stolen.status != 202) {
    // A copy turned away in the answer must leave no record under the run's identity. Find still
    // returns a value when there is no such run, one with an empty id, so the assertion before
    // tells that apart from no value at all.
    auto kept = store->Find(RunIdentity(*ReplayFormat::Decode(copy).replay));
    ASSERT_TRUE(kept);
    EXPECT_TRUE(kept->id.empty()) << "nothing of the copy is kept";
  }

  // For the re-keyed copies a refused run is on record by now. The player's run must be judged on
  // its own and not inherit that refusal.
  json mine = SubmitAndSettle(Submission("ann", *honest));
  EXPECT_EQ(mine["status"], "verified") << mine.dump();
  json top = Get("/api/top").body;
  ASSERT_EQ(top["entries"].size(), 1u) << top.dump();
  EXPECT_EQ(top["entries"][0]["player"], "ann");
  EXPECT_EQ(top["entries"][0]["score"], TrueScore(*honest));
}

// Changes the key alone; outcome, inputs and frame times stay as recorded. An empty key gives a
// replay played without one.
Replay WithKey(const std::string& run, const std::string& key) {
  Replay r = *ReplayFormat::Decode(run).replay;
  r.publicKey = key;
  return r;
}

// The copier's best forgery: re-keyed, with the outcome its re-play under their key really has.
std::string ReKeyedWithItsOwnOutcome(const std::string& run, const SigningKey& attacker) {
  test::LogCapture quiet;
  Replay r = WithKey(run, attacker.PublicKey());
  {
    // Plays the re-keyed run in this process and takes the outcome after Run, so the claim in the
    // copy agrees with what the server's re-play will count.
    ReplayPlayer player(r);
    player.Run();
    r.outcome = player.Outcome();
  }
  // Comes after the inner block, so the player is destroyed before the data folders are reset.
  DataFolders::Reset();
  return ReplayFormat::Encode(r);
}

// The first two copies get 403 without a re-play, because the key inside the replay is missing or
// differs from the one that signed. The re-keyed two pass that check and get 202. Both then fail
// for the same reason: correcting the outcome does not remove the frames recorded after the early
// fall.
const Interception kInterceptions[] = {
    {"AsRecorded", [](const std::string& run, const SigningKey&) { return run; }, 403, "not played with this key"},
    {"KeyStripped", [](const std::string& run, const SigningKey&) { return ReplayFormat::Encode(WithKey(run, "")); },
     403, "played without a key"},
    // Under another key the path is another: the ball falls early, before the recording ends.
    {"ReKeyedToTheCopier",
     [](const std::string& run, const SigningKey& attacker) {
       return ReplayFormat::Encode(WithKey(run, attacker.PublicKey()));
     },
     202, "after the ball fell"},
    {"ReKeyedWithItsOwnOutcome", ReKeyedWithItsOwnOutcome, 202, "after the ball fell"},
};
INSTANTIATE_TEST_SUITE_P(Copies, InterceptedRunTest, testing::ValuesIn(kInterceptions),
                         [](const testing::TestParamInfo<Interception>& p) { return std::string(p.param.name); });

// A name belongs to the key whose run under it was verified first; names that look like it are
// that name too, and another key's send under any of them is answered 409 at once.
TEST_F(LeaderboardServerTest, ANameBelongsToTheKeyOfItsFirstVerifiedRun) {
  json mine = SubmitAndSettle(Submission("Zo\u00EB", *honest));
  ASSERT_EQ(mine["status"], "verified") << mine.dump();
  Replay other = *ReplayFormat::Decode(*honest).replay;
  other.random.x ^= 1;  // another run
  other.publicKey = otherKey->PublicKey();  // played by the other installation
  for (const char* lookAlike : {"Zo\u00EB", "Zoe\u0308", "zo\u00EB", "ZO\u00CB"}) {
    Answer a = Post(Submission(lookAlike, ReplayFormat::Encode(other), &*otherKey));
    EXPECT_EQ(a.status, 409) << lookAlike << ": " << a.body.dump();
    EXPECT_EQ(a.body["status"], "name-taken") << lookAlike;
  }
  json forged = Submission("Zo\u00EB", *honest);
  forged["key"] = otherKey->PublicKeyHex();  // another's key under a signature it did not make
  EXPECT_EQ(Post(forged).status, 403);
}

// A send that is refused, at the door or by its re-play, claims nothing: the name's true owner is
// ranked under it after.
TEST_F(LeaderboardServerTest, ARefusedSendClaimsNoName) {
  Replay fast = *ReplayFormat::Decode(*honest).replay;
  fast.publicKey = otherKey->PublicKey();
  fast.frameTimes[3] = 0.5f;  // no window gives a frame that long
  Answer doorRefused = Post(Submission("ann", ReplayFormat::Encode(fast), &*otherKey));
  EXPECT_EQ(doorRefused.status, 422) << doorRefused.body.dump();
  Replay rekeyed = *ReplayFormat::Decode(*honest).replay;
  rekeyed.publicKey = otherKey->PublicKey();  // plays another path: refused by its re-play
  json playRefused = SubmitAndSettle(Submission("Ann", ReplayFormat::Encode(rekeyed), &*otherKey));
  EXPECT_EQ(playRefused["status"], "refused") << playRefused.dump();

  json mine = SubmitAndSettle(Submission("ann", *honest));
  EXPECT_EQ(mine["status"], "verified") << mine.dump();
  json top = Get("/api/top").body;
  ASSERT_EQ(top["entries"].size(), 1u) << top.dump();
  EXPECT_EQ(top["entries"][0]["player"], "ann");
}

// A run whose clock says it began after it arrived (a device clock set years ahead) is refused at
// the door, kept as its verdict alone, and never played.
TEST_F(LeaderboardServerTest, ARunFromTheFutureIsRefusedBeforeItIsPlayed) {
  Replay r = *ReplayFormat::Decode(*honest).replay;
  r.clock.wallStart = 4'102'441'200;  // 2099-12-31T23:00:00Z
  Answer a = Post(Submission("ann", ReplayFormat::Encode(r)));
  EXPECT_EQ(a.status, 422) << a.body.dump();
  EXPECT_EQ(a.body["status"], "refused");
  EXPECT_NE(a.body.value("reason", "").find("after it can have begun"), std::string::npos) << a.body.dump();
  server->WaitIdle();
  EXPECT_TRUE(Get("/api/top").body["entries"].empty());
}

struct BadSubmission {
  const char* name;
  // Returns the whole body as text, not JSON, so that a row can send something that does not
  // parse.
  std::string (*body)(const std::string& honest);
  int status;
  const char* says;
};

class BadSubmissionTest : public LeaderboardServerTest, public testing::WithParamInterface<BadSubmission> {};

TEST_P(BadSubmissionTest, IsRefusedAtTheDoor) {
  Answer a = PostText(GetParam().body(*honest));
  EXPECT_EQ(a.status, GetParam().status) << a.body.dump();
  EXPECT_NE(a.body.dump().find(GetParam().says), std::string::npos) << a.body.dump();
  // A replay refused for what it holds is a verdict the game stops sending; anything else is not.
  if (a.status == 422) {
    EXPECT_EQ(a.body.value("status", ""), "refused") << a.body.dump();
  }
  EXPECT_TRUE(Get("/api/top").body["entries"].empty());
}

// Unsigned: a name is looked at before anything else of the body.
std::string Named(const std::string& player, const std::string& replay) {
  return json{{"player", player}, {"replay", EncodeBase64(replay)}}.dump();
}

// The table's lambdas become plain function pointers and cannot reach the fixture's key, so the
// key lives in a function. It is loaded or created on the first call and reused after that.
std::optional<SigningKey>& DoorKey() {
  static std::optional<SigningKey> key = SigningKey::LoadOrCreate(std::filesystem::temp_directory_path() / "sb-door-key");
  return key;
}

// The signature covers the raw replay bytes, not their Base64 text, and the name signed must equal
// the player field. With both right, a refusal has to come from the replay.
std::string WithReplay(const std::string& bytes) {
  return json{{"player", "p"},
              {"replay", EncodeBase64(bytes)},
              {"key", DoorKey()->PublicKeyHex()},
              {"signature", DoorKey()->SignHex(SigningKey::RunMessage("p", bytes))}}
      .dump();
}

const BadSubmission kBad[] = {
    {"NotJson", [](const std::string&) { return std::string("{player"); }, 400, "not a JSON object"},
    {"NoPlayer", [](const std::string& h) { return json{{"replay", EncodeBase64(h)}}.dump(); }, 400, "player"},
    {"NulInTheName",
     [](const std::string& h) { return json{{"player", std::string("a\0b", 3)}, {"replay", EncodeBase64(h)}}.dump(); },
     400, "player"},
    {"DirectionOverrideInTheName",
     [](const std::string& h) { return json{{"player", "ann\u202Egnp.exe"}, {"replay", EncodeBase64(h)}}.dump(); },
     400, "direction"},
    {"TrailingSpaceInTheName", [](const std::string& h) { return Named("Ann ", h); }, 400, "ends with a space"},
    {"NoBreakSpaceInTheName", [](const std::string& h) { return Named("Ann\u00A0", h); }, 400, "space other than"},
    {"HangulFillerInTheName", [](const std::string& h) { return Named("Ann\u3164", h); }, 400, "filler"},
    {"BlankBraillePatternAsAName", [](const std::string& h) { return Named("\u2800", h); }, 400, "filler"},
    {"CyrillicLetterInTheName", [](const std::string& h) { return Named("\u0410nn", h); }, 400, "cannot draw"},
    {"Unsigned", [](const std::string& h) { return json{{"player", "p"}, {"replay", EncodeBase64(h)}}.dump(); }, 403,
     "signature"},
    {"ReplayNotBase64", [](const std::string&) { return json{{"player", "p"}, {"replay", "***"}}.dump(); }, 400,
     "base64"},
    {"Truncated", [](const std::string& h) { return WithReplay(h.substr(0, h.size() / 2)); }, 422, "truncated"},
    {"AnotherBuild",
     [](const std::string& h) {
       Replay r = *ReplayFormat::Decode(h).replay;
       r.version = "0.0.1";
       return WithReplay(ReplayFormat::Encode(r));
     },
     422, "recorded by switchback 0.0.1"},
    {"LongerThanTheServerPlays",
     [](const std::string& h) {
       Replay r = *ReplayFormat::Decode(h).replay;
       r.frameTimes.resize(20'001, 1 / 60.f);
       return WithReplay(ReplayFormat::Encode(r));
     },
     422, "longer than 20000 frames"},
};
INSTANTIATE_TEST_SUITE_P(Bad, BadSubmissionTest, testing::ValuesIn(kBad),
                         [](const testing::TestParamInfo<BadSubmission>& p) { return std::string(p.param.name); });

// The path through the server once more with PostgreSQL behind it: a forged claim, the true score.
TEST_F(LeaderboardServerTest, OnPostgresTooAForgedClaimKeepsTheTrueScore) {
  // SetUp has already started a server; it is stopped before StartServer puts another in its
  // place.
  server->Stop();
  ServerConfig c;
  c.submitPerSecond = 0;
  StartServer(c, {"Postgres", OpenPostgres});
  // A skip inside StartServer returns from that function alone, so the test has to leave by
  // itself.
  if (IsSkipped()) return;
  // The quote, semicolon and dashes mean something in SQL; the name has to come back from the
  // board unchanged.
  json body = Submission("O'Brien; --", *honest);
  body["score"] = 99999;
  json s = SubmitAndSettle(body);
  EXPECT_EQ(s["status"], "verified") << s.dump();
  EXPECT_EQ(s["score"], TrueScore(*honest));
  json top = Get("/api/top").body;
  EXPECT_EQ(top["entries"][0]["player"], "O'Brien; --") << top.dump();
  EXPECT_EQ(top["entries"][0]["score"], TrueScore(*honest));
}

TEST_F(ServerFixture, ABodyOverTheCapIsRefusedUnread) {
  ServerConfig c;
  c.maxBodyBytes = 4096;
  StartServer(c);
  // 5000 bytes against a cap of 4096. Spaces are not a JSON object either, so 413 instead of 400
  // shows that the size is judged first.
  EXPECT_EQ(PostText(std::string(5000, ' ')).status, 413);
}

TEST_F(ServerFixture, ABodyThatIsNotJsonTypedIsRefusedWithAJsonError) {
  StartServer(ServerConfig{});
  // The body is valid JSON, which leaves the content type as the reason for the refusal.
  auto r = client->Post("/api/runs", "{}", "text/plain");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 415);
  EXPECT_TRUE(json::parse(r->body, nullptr, false).contains("error")) << r->body;
}

TEST_F(ServerFixture, ASecondServerOnABusyPortFailsToStart) {
  StartServer(ServerConfig{});
  ServerConfig c;
  // The port the first server is really listening on.
  c.port = server->port();
  c.replayer = SWITCHBACK_REPLAYER;
  TempFolder other;
  // A store on its own file, so that the failure can come from the port and not from a shared
  // database.
  SqliteRunStore otherStore(other / "runs.sqlite");
  ASSERT_TRUE(otherStore.Migrate()) << otherStore.error();
  LeaderboardServer second(c, otherStore, [] { return 0.0; });
  EXPECT_FALSE(second.Start());
  EXPECT_NE(second.error().find("in use"), std::string::npos) << second.error();
}

TEST_F(ServerFixture, ASecondStoreOnTheSameSqliteFileIsRefused) {
  SqliteRunStore first(temp / "shared.sqlite");
  ASSERT_TRUE(first.Migrate()) << first.error();
  // Opened while the first store is still alive and holds the file; the refusal shows in Migrate.
  SqliteRunStore second(temp / "shared.sqlite");
  EXPECT_FALSE(second.Migrate());
  EXPECT_NE(second.error().find("another switchback-server"), std::string::npos) << second.error();
}

TEST_F(ServerFixture, EachClientGetsItsBurstThenItsRate) {
  ServerConfig c;
  c.submitPerSecond = 1;
  c.submitBurst = 3;
  StartServer(c);
  // An empty object gets 400, and such refused posts use up the allowance too: three pass at the
  // same instant, the fourth gets 429.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(PostText("{}").status, 400) << i;
  EXPECT_EQ(PostText("{}").status, 429);
  // Time is the fixture's now, moved by hand, so nothing sleeps. One second at a rate of 1 gives
  // back one post, not the burst of 3.
  now += 1.0;
  EXPECT_EQ(PostText("{}").status, 400) << "a second later, one more";
  EXPECT_EQ(PostText("{}").status, 429);
  EXPECT_EQ(Get("/api/top").status, 200) << "reads have their own allowance";
}

// A replayer that never finishes: the server answers reads meanwhile and gives up at its limit.
class StuckReplayerTest : public ServerFixture {
 protected:
  void SetUp() override {
    std::filesystem::path script = temp / "stuck.sh";
    // With exec the shell becomes the sleep, so stopping the process the server started stops the
    // sleep itself.
    TempFolder::WriteText(script, "#!/bin/sh\nexec sleep 60\n");
    chmod(script.c_str(), 0755);
    honest = RecordRun(temp, 12, 20000);
    ServerConfig c;
    c.replayer = script;
    // Far below the script's 60 seconds, so the limit is what ends the re-play.
    c.verifySeconds = 0.3;
    c.workers = 1;
    c.queueCapacity = 1;
    c.submitPerSecond = 0;
    StartServer(c);
  }
  std::string honest;
};

TEST_F(StuckReplayerTest, ReadsAnswerWhileEveryWorkerIsBusyAndTheReplayIsStoppedAtItsLimit) {
  Answer a = Post(Submission("p", honest));
  ASSERT_EQ(a.status, 202);
  std::string id = a.body["id"];
  EXPECT_EQ(Get("/api/top").status, 200);
  EXPECT_EQ(Get("/api/runs/" + id).body["status"], "queued");
  server->WaitIdle();
  json s = Get("/api/runs/" + id).body;
  EXPECT_EQ(s["status"], "error") << "the server's trouble: the game sends it again";
  EXPECT_NE(s.value("reason", "").find("longer than"), std::string::npos) << s.dump();
}

TEST_F(StuckReplayerTest, AFullQueueTurnsSubmissionsAwayAtOnce) {
  int busy = 0;
  for (int seed = 20; seed < 24; ++seed) {
    Replay r = *ReplayFormat::Decode(honest).replay;
    // The seeds 20 to 23 make four different runs; a repeat would not need a place in the queue.
    r.random.x = static_cast<uint32_t>(seed);  // distinct replays, not the same one again
    busy += Post(Submission("p", ReplayFormat::Encode(r))).status == 503;
  }
  // Of four sends one can be with the worker and one waiting, which leaves two. If the worker has
  // not yet taken the first when the second arrives, that one is turned away as well, hence at
  // least 2 and not exactly 2.
  EXPECT_GE(busy, 2) << "one re-playing and one waiting at most";
}

// Replayers that die around a run: the run is played again in a fresh one and ranked; one that
// no fresh replayer can play is an "error" (the game keeps it and sends it again), never refused.
// Each replayer the server starts leaves a file named by its process id.
class FailingReplayerTest : public ServerFixture {
 protected:
  static void SetUpTestSuite() { honest = &HonestRun(); }
  // The replayer as the script starts it: prelude runs first, in the process that becomes it.
  void StartWithReplayer(const std::string& prelude) {
    std::filesystem::path script = temp / "replayer.sh";
    TempFolder::WriteText(script, "#!/bin/sh\ntouch " + (temp / "started-").string() + "$$\n" + prelude +
                                      "exec " SWITCHBACK_REPLAYER "\n");
    chmod(script.c_str(), 0755);
    ServerConfig c;
    c.replayer = script;
    c.workers = 1;
    c.submitPerSecond = 0;
    c.maxFrames = 20'000;
    StartServer(c);
  }
  std::vector<pid_t> Started() const {
    std::vector<pid_t> pids;
    for (const auto& e : std::filesystem::directory_iterator(temp.Path()))
      if (std::string name = e.path().filename().string(); name.rfind("started-", 0) == 0)
        pids.push_back(std::stoi(name.substr(8)));
    return pids;
  }
  // Waits for the n-th replayer to have started; its pid.
  pid_t WaitForReplayer(size_t n) {
    for (int i = 0; i < 2000 && Started().size() < n; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::vector<pid_t> pids = Started();
    EXPECT_GE(pids.size(), n);
    return pids.empty() ? 0 : pids.back();
  }
  static void KillAndWait(pid_t pid) {
    kill(pid, SIGKILL);
    // Until the server reaps it, the killed replayer waits as a zombie.
    for (int i = 0; i < 500; ++i) {
      std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
      std::string pidText, name, state;
      if (!(stat >> pidText >> name >> state) || state == "Z") return;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ADD_FAILURE() << "replayer " << pid << " did not die";
  }
  static const std::string* honest;
};
const std::string* FailingReplayerTest::honest = nullptr;

TEST_F(FailingReplayerTest, AnIdleReplayerKilledIsReplacedAndTheNextRunIsVerified) {
  StartWithReplayer("");
  ASSERT_EQ(SubmitAndSettle(Submission("ann", *honest))["status"], "verified");
  ASSERT_EQ(Started().size(), 1u);
  KillAndWait(Started()[0]);
  std::string another = RecordRun(temp, 13, 20000);
  json s = SubmitAndSettle(Submission("ann", another));
  EXPECT_EQ(s["status"], "verified") << s.dump();
  EXPECT_EQ(s["score"], TrueScore(another));
  EXPECT_EQ(Started().size(), 2u) << "the dead one was found dead before it was given the run";
}

TEST_F(FailingReplayerTest, AReplayerKilledMidVerificationLeavesTheRunToAFreshOne) {
  // The first replayer takes its time before it plays: the run is in its pipe when it is killed.
  StartWithReplayer("if [ ! -e " + (temp / "slow").string() + " ]; then touch " + (temp / "slow").string() +
                    "; sleep 2 </dev/null >/dev/null; fi\n");
  Answer a = Post(Submission("ann", *honest));
  ASSERT_EQ(a.status, 202) << a.body.dump();
  KillAndWait(WaitForReplayer(1));
  server->WaitIdle();
  json s = Get("/api/runs/" + a.body.value("id", std::string())).body;
  EXPECT_EQ(s["status"], "verified") << s.dump();
  EXPECT_EQ(s["score"], TrueScore(*honest));
  EXPECT_EQ(Started().size(), 2u);
}

TEST_F(FailingReplayerTest, ARunNoFreshReplayerCanPlayIsAnErrorAndNeverRefused) {
  StartWithReplayer("kill -SEGV $$\n");
  json s = SubmitAndSettle(Submission("ann", *honest));
  EXPECT_EQ(s["status"], "error") << s.dump();
  EXPECT_NE(s.value("reason", "").find("signal 11"), std::string::npos) << s.dump();
  EXPECT_NE(s.value("reason", "").find("send it again"), std::string::npos) << s.dump();
  EXPECT_EQ(Started().size(), 3u) << "three fresh replayers tried it";
  Answer again = Post(Submission("ann", *honest));
  EXPECT_EQ(again.status, 202) << "an error is queued again when the game sends it again: " << again.body.dump();
}

}  // namespace
}  // namespace sb::server
