/*
 * Runs one operator command against the run store and returns an exit code: 0 done, 1 when the
 * store failed or turned the command down, 2 for bad arguments. Arguments are first sorted into
 * store flags and plain words; then the store is settled on and the words are checked, and after
 * that the store is opened and migrated. Listing only reads the runs, while accept and hide both
 * go through Decide and differ in the board they name.
 */
#include "server/review_command.h"

#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>

#include "server/postgres_connection.h"
#include "server/postgres_run_store.h"
#include "server/server_config.h"
#include "server/sqlite_run_store.h"

namespace sb::server {

namespace {

constexpr const char* kUsage =
    "usage: switchback-server review (--db FILE | --postgres CONNINFO | --config FILE) (list [--all] | accept ID | hide ID)";

int Usage(const std::string& why) {
  std::fprintf(stderr, "switchback-server review: %s\n%s\n", why.c_str(), kUsage);
  return 2;
}

int64_t Now() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

int List(RunStore& store, bool all) {
  // An empty list is an answer and exits with 0; nullopt means the store could not be read and
  // exits with 1.
  std::optional<std::vector<ReviewedRun>> runs = store.Reviewed(all);
  if (!runs) {
    std::fprintf(stderr, "switchback-server review: cannot read the runs: %s\n", store.error().c_str());
    return 1;
  }
  for (const ReviewedRun& r : *runs)
    std::printf("%s\t%s\t%d\t%s\t%s\n", r.id.c_str(), r.player.c_str(), r.score, r.board.c_str(), r.measures.c_str());
  if (runs->empty()) std::printf("no run is under review\n");
  return 0;
}

}  // namespace

int RunReviewCommand(const std::vector<std::string>& args) {
  std::optional<std::string> db, postgres, configFile;
  std::string password;
  std::vector<std::string> rest;
  bool all = false;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--help" || args[i] == "-h") {
      std::printf("%s\n", kUsage);
      return 0;
    }
    const std::string& flag = args[i];
    // A store flag in last place has no value to take, so it falls through to the plain words
    // below instead of reading past the end of args.
    if ((flag == "--db" || flag == "--postgres" || flag == "--config") && i + 1 < args.size()) {
      // Chosen before the value is read: in `x = args[++i]` the right side goes first.
      std::optional<std::string>& into = flag == "--db" ? db : flag == "--postgres" ? postgres : configFile;
      into = args[++i];
    } else if (args[i] == "--all")
      all = true;
    else
      rest.push_back(args[i]);
  }
  // The server's own config file names the store as the server finds it.
  if (configFile && !db && !postgres) {
    // Reached when neither --db nor --postgres was given, so a store named directly wins and the
    // file is not even read. Only --config is passed on: the server's other flags have no meaning
    // here.
    ConfigParse parse = ParseServerConfig({"--config", *configFile});
    if (!parse.config) return Usage(parse.error);
    postgres = parse.config->postgres;
    password = parse.config->postgresPassword;
    if (!postgres) db = parse.config->sqliteFile.string();
  }
  // The two negations are equal when both stores are named or neither is, so exactly one gets past
  // this line.
  if (!db == !postgres) return Usage("name the store with --db FILE, --postgres CONNINFO or --config FILE");
  if (postgres && password.empty() && ConninfoHoldsPassword(*postgres))
    std::fprintf(stderr, "switchback-server review: warning: the connection string holds a password, which every user "
                         "of this machine can read in the process list: use --config FILE, PGPASSFILE or PGPASSWORD\n");
  bool list = rest.size() == 1 && rest[0] == "list";
  bool decide = rest.size() == 2 && (rest[0] == "accept" || rest[0] == "hide");
  if (!list && !decide) return Usage("say list, accept ID or hide ID");
  std::unique_ptr<RunStore> store;
  if (postgres)
    store = std::make_unique<PostgresRunStore>(*postgres, password);
  else
    store = SqliteRunStore::ForOperator(*db);
  if (!store->Migrate()) {
    std::fprintf(stderr, "switchback-server review: the store is not usable: %s\n", store->error().c_str());
    return 1;
  }
  if (list) return List(*store, all);
  const char* board = rest[0] == "accept" ? Boards::kMain : Boards::kHidden;
  // False covers an id that names no verified run as well as a store failure; error() tells them
  // apart for the operator.
  if (!store->Decide(rest[1], board, Now())) {
    std::fprintf(stderr, "switchback-server review: %s\n", store->error().c_str());
    return 1;
  }
  std::printf("run %s %s: %s\n", rest[1].c_str(), rest[0] == "accept" ? "accepted" : "hidden",
              rest[0] == "accept" ? "ranked on the main board" : "off every board");
  return 0;
}

}  // namespace sb::server
