// `switchback-server review` finds the store it is told of: a SQLite file named by --db, or the
// one the server's config file names.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "server/review_command.h"
#include "tests/engine/temp_folder.h"

namespace sb::server {
namespace {

using test::TempFolder;

struct StoreCase {
  const char* name;
  // A function rather than a finished list, because the paths depend on a folder that exists only
  // once the test runs. Lambdas that capture nothing convert to this pointer.
  std::vector<std::string> (*args)(const TempFolder& temp);
};

// GoogleTest finds this by its name and argument type, and prints the case's name in place of the
// struct's raw bytes.
void PrintTo(const StoreCase& c, std::ostream* out) { *out << c.name; }

const StoreCase kStores[] = {
    {"ByItsFile", [](const TempFolder& t) { return std::vector<std::string>{"--db", (t / "runs.sqlite").string(), "list"}; }},
    {"ByTheServersConfigFile",
     [](const TempFolder& t) {
       TempFolder::WriteText(t / "server.json", R"({"db": ")" + (t / "runs.sqlite").string() + R"(", "port": 9000})");
       // This replaces all the mode bits, leaving the file readable by its owner and writable by
       // nobody, so it has to follow the write.
       std::filesystem::permissions(t / "server.json", std::filesystem::perms::owner_read);
       return std::vector<std::string>{"--config", (t / "server.json").string(), "list"};
     }},
    {"ItsFileAfterTheCommand", [](const TempFolder& t) { return std::vector<std::string>{"list", "--db", (t / "runs.sqlite").string()}; }},
};

class ReviewCommandTest : public testing::TestWithParam<StoreCase> {};

TEST_P(ReviewCommandTest, OpensTheStoreItIsToldOf) {
  TempFolder temp;
  std::vector<std::string> args = GetParam().args(temp);
  EXPECT_EQ(RunReviewCommand(args), 0);
  // Nothing in the test makes this file, so its presence shows that the command opened the store
  // at the path it was given.
  EXPECT_TRUE(std::filesystem::exists(temp / "runs.sqlite"));
}

INSTANTIATE_TEST_SUITE_P(Stores, ReviewCommandTest, testing::ValuesIn(kStores),
                         [](const testing::TestParamInfo<StoreCase>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace sb::server
