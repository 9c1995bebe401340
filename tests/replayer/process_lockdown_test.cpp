// Once locked down, the replayer can start neither programs nor processes, and still its threads.
#include "replayer/process_lockdown.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <unistd.h>

#include <thread>

namespace sb {
namespace {

extern "C" char** environ;

// In a child of the test (the filter cannot be lifted again): exit code 0 when all three hold.
int LockedDownChild() {
  if (!ForbidNewProcesses()) return 1;
  pid_t pid = 0;
  char program[] = "/bin/true";
  char* argv[] = {program, nullptr};
  if (posix_spawn(&pid, program, nullptr, nullptr, argv, environ) == 0) return 2;
  if (execv(program, argv) == 0) return 3;
  bool ran = false;
  std::thread([&] { ran = true; }).join();
  return ran ? 0 : 4;
}

TEST(ProcessLockdownDeathTest, StartsNoProgramButStillRunsThreads) {
  EXPECT_EXIT(_exit(LockedDownChild()), testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace sb
