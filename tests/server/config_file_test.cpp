// The config file: every flag is a key, the command line wins over it, and what is wrong in it is
// said with the key's name. A password is kept off the command line: one found there, or a file
// others can read, is warned about.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "server/server_config.h"
#include "tests/engine/temp_folder.h"

namespace sb::server {
namespace {

using test::TempFolder;

// Feeds settings to ParseServerConfig and checks which of its outcomes comes back: a config, or an
// error text with no config, and the warnings that may accompany a config. The file cases write
// JSON to a temporary folder, name it with --config and add further flags after it. The conninfo
// cases use no file, because they are about a password given directly in the arguments. A warning
// does not stop a config from being taken, so the tests for warnings assert the config first.
struct FileCase {
  const char* name;
  const char* file;
  std::vector<std::string> args;  // after --config FILE
  const char* error;              // a part of the error; "" when the settings are taken
  bool (*holds)(const ServerConfig&);
};

// GoogleTest finds this by the argument's namespace, so it must stay beside the type. Without it a
// failing case would be printed as raw bytes.
void PrintTo(const FileCase& c, std::ostream* out) { *out << c.name; }

// Rows that expect an error leave the check null, as the test returns before calling it. A single
// value from the command line replaces only its own key: port 9000 becomes 9001 while workers
// stays 2. A list is replaced whole, so the file's a.example is gone once the flags name b and c.
// Port 70000 is refused because ports end at 65535.
const FileCase kFiles[] = {
    {"EveryFlagIsAKey",
     R"({"host": "::", "port": 9000, "workers": 2, "verify-seconds": 2.5, "postgres": "dbname=board",
         "postgres-password": "pw", "allow-origin": ["https://a.example", "https://b.example"]})",
     {}, "",
     [](const ServerConfig& c) {
       // Lambdas without captures convert to the plain function pointer the table holds; one that
       // captured anything would not compile here. The vector comparison also fixes the order of
       // the origins.
       return c.host == "::" && c.port == 9000 && c.workers == 2 && c.verifySeconds == 2.5 && c.postgres == "dbname=board" &&
              c.postgresPassword == "pw" && c.allowOrigins == std::vector<std::string>{"https://a.example", "https://b.example"};
     }},
    {"TheCommandLineWins", R"({"port": 9000, "workers": 2})", {"--port", "9001"}, "",
     [](const ServerConfig& c) { return c.port == 9001 && c.workers == 2; }},
    {"ACommandLineListStandsInForTheFiles", R"({"allow-origin": ["https://a.example"]})",
     {"--allow-origin", "https://b.example", "--allow-origin", "https://c.example"}, "",
     [](const ServerConfig& c) { return c.allowOrigins == std::vector<std::string>{"https://b.example", "https://c.example"}; }},
    {"AListKeyTakesOneValueToo", R"({"allow-origin": "https://a.example"})", {}, "",
     [](const ServerConfig& c) { return c.allowOrigins == std::vector<std::string>{"https://a.example"}; }},
    {"TheFilesBodyCapIsKept", R"({"max-frames": 100, "max-body": 5000})", {}, "",
     [](const ServerConfig& c) { return c.maxBodyBytes == 5000; }},
    {"MetricsOnAnIpv6Address", R"({"metrics-listen": "[::1]:9100"})", {}, "",
     [](const ServerConfig& c) { return c.metricsHost == "::1" && c.metricsPort == 9100; }},
    {"MetricsWithoutAPort", R"({"metrics-listen": "127.0.0.1"})", {}, "bad value \"127.0.0.1\" for \"metrics-listen\"", nullptr},
    {"ANumberInAStringIsTaken", R"({"port": "9000"})", {}, "", [](const ServerConfig& c) { return c.port == 9000; }},
    {"AnUnknownKeyIsNamed", R"({"prot": 80})", {}, "unknown key \"prot\"", nullptr},
    {"ABadValueNamesItsKey", R"({"port": 70000})", {}, "bad value 70000 for \"port\"", nullptr},
    {"AFractionOfAWorker", R"({"workers": 2.5})", {}, "bad value 2.5 for \"workers\"", nullptr},
    {"ATrueIsNoValue", R"({"workers": true})", {}, "bad value true for \"workers\"", nullptr},
    {"AListForOneValue", R"({"port": [1, 2]})", {}, "\"port\" takes one value", nullptr},
    {"ABadEntryInAList", R"({"allow-origin": ["https://a.example", "ftp://b"]})", {}, "bad value \"ftp://b\" for \"allow-origin\"", nullptr},
    {"APasswordThatIsNoString", R"({"postgres-password": 5})", {}, "\"postgres-password\" must be a string", nullptr},
    {"AFileDoesNotNameAnother", R"({"config": "other.json"})", {}, "unknown key \"config\"", nullptr},
    {"NotJson", R"({"port": 1)", {}, "is not JSON", nullptr},
    {"NotAnObject", R"([1, 2])", {}, "is not a JSON object", nullptr},
    {"TheCommandLineIsStillChecked", R"({"port": 1})", {"--prot", "2"}, "unknown flag \"--prot\"", nullptr},
};

class ConfigFileTest : public testing::TestWithParam<FileCase> {
 protected:
  // Written for its owner alone, as an operator keeps it.
  std::string Write(const char* text, std::filesystem::perms perms = std::filesystem::perms::owner_read |
                                                                     std::filesystem::perms::owner_write) {
    std::filesystem::path file = temp / "server.json";
    TempFolder::WriteText(file, text);
    // Sets the exact mode whatever the umask gave the new file. It also clears what an earlier
    // call left: the second pass of the readable-file loop reuses this path and must not still
    // have the group bit.
    std::filesystem::permissions(file, perms);
    return file.string();
  }
  TempFolder temp;
};

TEST_P(ConfigFileTest, IsReadUnderTheCommandLine) {
  const FileCase& c = GetParam();
  std::vector<std::string> args = {"--config", Write(c.file)};
  // The row's flags follow --config, so they cannot show that a flag placed before it wins too;
  // the missing-file test at least parses one in that order.
  args.insert(args.end(), c.args.begin(), c.args.end());
  ConfigParse parsed = ParseServerConfig(args);
  // Tests the first character: an empty text means that the settings must be taken.
  if (*c.error) {
    ASSERT_FALSE(parsed.config);
    EXPECT_NE(parsed.error.find(c.error), std::string::npos) << parsed.error;
    return;
  }
  ASSERT_TRUE(parsed.config) << parsed.error;
  EXPECT_TRUE(c.holds(*parsed.config));
  // The first warning is read only when the expectation fails, and then there is one. The row with
  // a postgres-password passes here only because Write makes the file private to its owner by
  // default.
  EXPECT_TRUE(parsed.warnings.empty()) << parsed.warnings[0];
}

INSTANTIATE_TEST_SUITE_P(Files, ConfigFileTest, testing::ValuesIn(kFiles),
                         [](const testing::TestParamInfo<FileCase>& p) { return std::string(p.param.name); });

TEST_F(ConfigFileTest, AMissingFileIsNamed) {
  // The error has to name the file, so that an operator can tell a wrong path from wrong contents.
  ConfigParse parsed = ParseServerConfig({"--port", "1", "--config", (temp / "none.json").string()});
  ASSERT_FALSE(parsed.config);
  EXPECT_NE(parsed.error.find("none.json"), std::string::npos) << parsed.error;
  // A --config with nothing after it is refused, not ignored.
  EXPECT_FALSE(ParseServerConfig({"--config"}).config);
}

TEST_F(ConfigFileTest, AFileOthersCanReadIsWarnedAbout) {
  namespace fs = std::filesystem;
  // One bit at a time, so that a check looking at only the group or only the others would fail one
  // of the passes.
  for (fs::perms readable : {fs::perms::group_read, fs::perms::others_read}) {
    ConfigParse parsed = ParseServerConfig({"--config", Write(R"({"postgres-password": "pw"})",
                                                              fs::perms::owner_read | fs::perms::owner_write | readable)});
    ASSERT_TRUE(parsed.config) << parsed.error;
    // An assertion, not an expectation, because the next line reads the first element. It also
    // limits the file to a single warning.
    ASSERT_EQ(parsed.warnings.size(), 1u);
    EXPECT_NE(parsed.warnings[0].find("chmod 600"), std::string::npos) << parsed.warnings[0];
  }
}

struct ConninfoCase {
  const char* name;
  const char* conninfo;
  bool warned;
};

void PrintTo(const ConninfoCase& c, std::ostream* out) { *out << c.name; }

// Covers both forms libpq accepts, keywords and a URI. In a URI the password stands between the
// colon after the user and the @, so board@db has none while board:secret@db has one. The quoted
// password contains a space, which a plain split on spaces would cut in two.
const ConninfoCase kConninfos[] = {
    {"Keywords", "host=/run/postgresql dbname=board", false},
    {"APasswordKeyword", "host=db dbname=board password=secret", true},
    {"AQuotedPassword", "host=db password='se cret' dbname=board", true},
    {"AUri", "postgresql://board@db/board", false},
    {"AUriWithAPassword", "postgresql://board:secret@db/board", true},
};

class ConninfoWarningTest : public testing::TestWithParam<ConninfoCase> {};

TEST_P(ConninfoWarningTest, APasswordOnTheCommandLineIsWarnedAbout) {
  ConfigParse parsed = ParseServerConfig({"--postgres", GetParam().conninfo});
  ASSERT_TRUE(parsed.config) << parsed.error;
  // Exactly one warning or none: a conninfo without a password must not raise a false alarm.
  EXPECT_EQ(parsed.warnings.size(), GetParam().warned ? 1u : 0u);
}

// The row's name becomes part of the test's name, where GoogleTest takes only letters, digits and
// underscores, and no name twice.
INSTANTIATE_TEST_SUITE_P(Conninfos, ConninfoWarningTest, testing::ValuesIn(kConninfos),
                         [](const testing::TestParamInfo<ConninfoCase>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace sb::server
