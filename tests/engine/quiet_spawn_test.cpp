// A helper program the game starts (xdg-open) runs, and what it prints never reaches the terminal.
#include "engine/quiet_spawn.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/engine/temp_folder.h"

namespace sb {
namespace {

// Sends this process's standard output and error to a file for as long as it lives.
class CapturedOutput {
 public:
  explicit CapturedOutput(const std::filesystem::path& file) {
    std::fflush(stdout);
    std::fflush(stderr);
    savedOut_ = dup(1);
    savedErr_ = dup(2);
    FILE* f = std::fopen(file.c_str(), "w");
    dup2(fileno(f), 1);
    dup2(fileno(f), 2);
    std::fclose(f);
  }
  ~CapturedOutput() {
    dup2(savedOut_, 1);
    dup2(savedErr_, 2);
    close(savedOut_);
    close(savedErr_);
  }

 private:
  int savedOut_ = -1, savedErr_ = -1;
};

TEST(QuietSpawnTest, TheProgramRunsWithItsArgumentAndPrintsNothingOverTheTerminal) {
  test::TempFolder temp;
  std::filesystem::path program = temp / "talkative";
  test::TempFolder::WriteText(program, "#!/bin/sh\necho \"opening $1\"\necho 'gio: warning' >&2\nread line\necho \"$1\" >\"$0.done\"\n");
  chmod(program.c_str(), 0755);
  pid_t pid = 0;
  {
    CapturedOutput captured(temp / "terminal");
    pid = SpawnQuietly(program.c_str(), "https://example.org/page");
    ASSERT_GT(pid, 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
  }
  EXPECT_EQ(test::TempFolder::ReadText(temp / "talkative.done"), "https://example.org/page\n") << "it ran, with stdin at its end";
  EXPECT_EQ(test::TempFolder::ReadText(temp / "terminal"), "");
}

TEST(QuietSpawnTest, AMissingProgramIsNotStartedAndSaysWhy) {
  int error = 0;
  EXPECT_EQ(SpawnQuietly("/nonexistent/xdg-open", "x", &error), 0);
  EXPECT_NE(error, 0);
}

}  // namespace
}  // namespace sb
