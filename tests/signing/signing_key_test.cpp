// The installation's key is read like every data file: what is not a key is kept aside under a
// name of its own with one line, a key written by hand is taken as it is, and two games making
// the first key at once end up with one.
#include "signing/signing_key.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/engine/log_capture.h"
#include "tests/engine/temp_folder.h"

namespace sb::test {
namespace {

namespace fs = std::filesystem;

class SigningKeyTest : public testing::Test {
 protected:
  fs::path KeyFile() const { return temp / SigningKey::kFileName; }
  // The names beside the key that hold what was kept aside.
  std::vector<fs::path> KeptAside() const {
    std::vector<fs::path> aside;
    for (const auto& entry : fs::directory_iterator(temp.Path()))
      if (entry.path().filename().string().rfind("signing_key.bad-", 0) == 0) aside.push_back(entry.path());
    return aside;
  }
  // A key made here, and its file's text.
  std::string MakeKey() {
    std::optional<SigningKey> key = SigningKey::LoadOrCreate(temp.Path());
    EXPECT_TRUE(key);
    return key ? key->PublicKeyHex() : "";
  }
  LogCapture log;
  TempFolder temp;
};

struct BadKey {
  const char* name;
  std::function<void(const fs::path& file)> put;
};

class BadKeyTest : public SigningKeyTest, public testing::WithParamInterface<BadKey> {};

TEST_P(BadKeyTest, IsKeptAsideWithOneLineAndANewKeyMade) {
  for (int time = 1; time <= 2; ++time) {
    GetParam().put(KeyFile());
    std::string why;
    std::optional<SigningKey> key = SigningKey::LoadOrCreate(temp.Path(), &why);
    ASSERT_TRUE(key) << why;
    EXPECT_EQ(SigningKey::LoadOrCreate(temp.Path())->PublicKeyHex(), key->PublicKeyHex()) << "the new key is kept";
    EXPECT_EQ(KeptAside().size(), static_cast<size_t>(time)) << "an earlier one kept aside is never overwritten";
    fs::remove(KeyFile());
  }
  EXPECT_EQ(log.Count(LogLevel::Error), 2u);
  EXPECT_TRUE(log.Has(LogLevel::Error, {"signing_key", "kept aside as", "player_name.txt"}));
}

const BadKey kBadKeys[] = {
    {"AFolder", [](const fs::path& f) { fs::create_directory(f); }},
    {"ALinkToAnEndlessDevice", [](const fs::path& f) { fs::create_symlink("/dev/zero", f); }},
    {"ALinkToNothing", [](const fs::path& f) { fs::create_symlink(f.string() + "-gone", f); }},
    {"Empty", [](const fs::path& f) { TempFolder::WriteText(f, ""); }},
    {"CutShort", [](const fs::path& f) { TempFolder::WriteText(f, std::string(30, 'a') + "\n"); }},
    {"NotHex", [](const fs::path& f) { TempFolder::WriteText(f, std::string(64, 'z') + "\n"); }},
    {"Huge", [](const fs::path& f) { TempFolder::WriteText(f, std::string(1 << 20, 'a')); }},
};
INSTANTIATE_TEST_SUITE_P(Files, BadKeyTest, testing::ValuesIn(kBadKeys),
                         [](const testing::TestParamInfo<BadKey>& p) { return std::string(p.param.name); });

// A key as a person may have copied it back: the same key, untouched, and nothing said.
struct HandWritten {
  const char* name;
  std::function<std::string(const std::string& hex)> write;
};

class HandWrittenKeyTest : public SigningKeyTest, public testing::WithParamInterface<HandWritten> {};

TEST_P(HandWrittenKeyTest, IsTheSameKey) {
  std::string pub = MakeKey();
  std::string hex = TempFolder::ReadText(KeyFile()).substr(0, 64);
  TempFolder::WriteText(KeyFile(), GetParam().write(hex));
  std::optional<SigningKey> key = SigningKey::LoadOrCreate(temp.Path());
  ASSERT_TRUE(key);
  EXPECT_EQ(key->PublicKeyHex(), pub);
  EXPECT_TRUE(KeptAside().empty());
  EXPECT_TRUE(log.lines.empty()) << log.lines.front().text;
}

const HandWritten kHandWritten[] = {
    {"UpperCase",
     [](const std::string& hex) {
       std::string upper = hex;
       for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
       return upper + "\n";
     }},
    {"LedBySpaces", [](const std::string& hex) { return "  " + hex + "\n"; }},
    {"WindowsLineEnd", [](const std::string& hex) { return hex + "\r\n"; }},
    {"NoLineEnd", [](const std::string& hex) { return hex; }},
};
INSTANTIATE_TEST_SUITE_P(Files, HandWrittenKeyTest, testing::ValuesIn(kHandWritten),
                         [](const testing::TestParamInfo<HandWritten>& p) { return std::string(p.param.name); });

TEST_F(SigningKeyTest, AKeyOthersMayReadIsMadeOwnerOnlyWithALine) {
  std::string pub = MakeKey();
  fs::permissions(KeyFile(), fs::perms(0644));
  EXPECT_EQ(MakeKey(), pub);
  struct stat st {};
  ASSERT_EQ(::stat(KeyFile().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_TRUE(log.Has(LogLevel::Warning, {"signing_key", "readable by other users"}));
}

// Another user's key (the folder was once used with sudo, say): not silently replaced.
TEST_F(SigningKeyTest, AKeyThisUserCannotReadIsKeptAsideWithALine) {
  if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
  std::string pub = MakeKey();
  fs::permissions(KeyFile(), fs::perms::none);
  EXPECT_NE(MakeKey(), pub);
  ASSERT_EQ(KeptAside().size(), 1u);
  EXPECT_TRUE(log.Has(LogLevel::Error, {"signing_key", "cannot be read", "kept aside as", "player_name.txt"}));
}

TEST_F(SigningKeyTest, GamesMakingTheFirstKeyAtOnceShareOne) {
  std::vector<std::string> keys(8);
  std::vector<std::thread> games;
  for (std::string& key : keys)
    games.emplace_back([&] { key = SigningKey::LoadOrCreate(temp.Path())->PublicKeyHex(); });
  for (std::thread& game : games) game.join();
  EXPECT_EQ(std::set<std::string>(keys.begin(), keys.end()).size(), 1u);
  EXPECT_EQ(MakeKey(), keys[0]) << "and it is the one on disk";
}

}  // namespace
}  // namespace sb::test
