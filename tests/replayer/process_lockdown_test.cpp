// A probe under the replayer's lockdown: each call a re-play never needs fails (with the file,
// socket and process it aims at left alone), and what a re-play does need still works.
#include "replayer/process_lockdown.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/ptrace.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <thread>

#include "tests/engine/temp_folder.h"

namespace sb {
namespace {

extern "C" char** environ;

// What the probes aim at, made before the lockdown: a file of the server's (its database), a socket
// and a listening server to connect it to.
struct Targets {
  std::string file, renamed;
  int fileFd = -1, socketFd = -1;
  sockaddr_in server{};
};

struct Probe {
  const char* name;
  // Returns the call's result; -1 with errno set when it failed.
  long (*call)(const Targets& t);
};

long Spawn(const char* program) {
  pid_t pid = 0;
  char* argv[] = {const_cast<char*>(program), nullptr};
  int error = posix_spawn(&pid, program, nullptr, nullptr, argv, environ);
  errno = error;
  return error == 0 ? pid : -1;
}

const Probe kForbidden[] = {
    {"OpenAFile", [](const Targets& t) -> long { return open(t.file.c_str(), O_RDONLY); }},
    {"OpenAFileToTruncateIt", [](const Targets& t) -> long { return open(t.file.c_str(), O_WRONLY | O_TRUNC); }},
    {"OpenAtAFolder", [](const Targets&) -> long { return openat(AT_FDCWD, "/", O_RDONLY | O_DIRECTORY); }},
    {"TruncateAFileByName", [](const Targets& t) -> long { return truncate(t.file.c_str(), 0); }},
    {"TruncateAnOpenFile", [](const Targets& t) -> long { return ftruncate(t.fileFd, 0); }},
    {"WriteToAnOpenFile", [](const Targets& t) -> long { return write(t.fileFd, "x", 1); }},
    {"ReadAnOpenFile", [](const Targets& t) -> long {
       char c;
       return read(t.fileFd, &c, 1);
     }},
    {"UnlinkAFile", [](const Targets& t) -> long { return unlink(t.file.c_str()); }},
    {"RenameAFile", [](const Targets& t) -> long { return rename(t.file.c_str(), t.renamed.c_str()); }},
    {"MakeAFolder", [](const Targets& t) -> long { return mkdir((t.file + ".d").c_str(), 0700); }},
    {"StatAFile", [](const Targets& t) -> long {
       struct stat st {};
       return stat(t.file.c_str(), &st);
     }},
    {"MakeASocket", [](const Targets&) -> long { return socket(AF_INET, SOCK_STREAM, 0); }},
    {"MakeAUnixSocket", [](const Targets&) -> long { return socket(AF_UNIX, SOCK_STREAM, 0); }},
    {"ConnectAnOpenSocket", [](const Targets& t) -> long {
       return connect(t.socketFd, reinterpret_cast<const sockaddr*>(&t.server), sizeof t.server);
     }},
    {"SignalItsParent", [](const Targets&) -> long { return kill(getppid(), 0); }},
    {"SignalEveryProcess", [](const Targets&) -> long { return kill(-1, 0); }},
    {"TraceItself", [](const Targets&) -> long { return ptrace(PTRACE_TRACEME, 0, nullptr, nullptr); }},
    {"StartAProgram", [](const Targets&) -> long {
       char program[] = "/bin/true";
       char* argv[] = {program, nullptr};
       return execve(program, argv, environ);
     }},
    {"SpawnAProgram", [](const Targets&) -> long { return Spawn("/bin/true"); }},
    {"Fork", [](const Targets&) -> long { return fork(); }},
    {"MapExecutableMemory", [](const Targets&) -> long {
       void* p = mmap(nullptr, 4096, PROT_READ | PROT_EXEC, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
       return p == MAP_FAILED ? -1 : 0;
     }},
    {"MakeMemoryExecutable", [](const Targets&) -> long {
       void* p = mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
       if (p == MAP_FAILED) return 1;  // not refused where it should have been allowed
       return mprotect(p, 4096, PROT_READ | PROT_EXEC);
     }},
    {"Chdir", [](const Targets&) -> long { return chdir("/"); }},
};

class LockdownProbeDeathTest : public testing::TestWithParam<Probe> {
 protected:
  // In a child of the test (the filter cannot be lifted again): 0 when the call failed as refused.
  static int ProbeChild(const Targets& targets) {
    if (!ProcessLockdown::Enter()) return 10;
    errno = 0;
    long result = GetParam().call(targets);
    if (result != -1) {
      std::fprintf(stderr, "allowed: returned %ld\n", result);
      return 1;
    }
    if (errno != EPERM && errno != ENOSYS) {
      std::fprintf(stderr, "failed, but not refused: %s\n", std::strerror(errno));
      return 2;
    }
    return 0;
  }
  test::TempFolder temp;
};

TEST_P(LockdownProbeDeathTest, FailsAndLeavesItsTargetAlone) {
  Targets t;
  t.file = (temp / "runs.sqlite").string();
  t.renamed = (temp / "renamed").string();
  test::TempFolder::WriteText(t.file, "the database");
  t.fileFd = open(t.file.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(t.fileFd, 0);
  int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  t.server.sin_family = AF_INET;
  t.server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof t.server;
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&t.server), sizeof t.server), 0);
  ASSERT_EQ(listen(listener, 1), 0);
  ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&t.server), &length), 0);
  t.socketFd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);

  EXPECT_EXIT(_exit(ProbeChild(t)), testing::ExitedWithCode(0), "");

  EXPECT_EQ(test::TempFolder::ReadText(t.file), "the database") << "the file was touched";
  close(t.socketFd);
  close(listener);
  close(t.fileFd);
}

INSTANTIATE_TEST_SUITE_P(Forbidden, LockdownProbeDeathTest, testing::ValuesIn(kForbidden),
                         [](const testing::TestParamInfo<Probe>& p) { return std::string(p.param.name); });

// What a re-play needs, under the same lockdown: its input, its answer and log, memory, threads
// with futexes, clocks and sleeps, and the assets it loaded before.
int StillWorkingChild() {
  int pipes[2];
  if (pipe(pipes) != 0 || dup2(pipes[0], STDIN_FILENO) < 0 || write(pipes[1], "run", 3) != 3) return 10;
  if (!ProcessLockdown::LoadWhatARePlayNeeds() || !ProcessLockdown::Enter()) return 11;
  char input[3];
  if (read(STDIN_FILENO, input, 3) != 3 || std::string(input, 3) != "run") return 1;
  if (write(STDERR_FILENO, "log\n", 4) != 4 || write(STDOUT_FILENO, "", 0) != 0) return 2;
  std::string big(64 << 20, 'm');  // past the heap, into a mapping of its own
  if (big.back() != 'm') return 3;
  bool ran = false;
  std::thread([&] { ran = true; }).join();
  if (!ran) return 4;
  timespec now{};
  if (clock_gettime(CLOCK_MONOTONIC, &now) != 0 || std::time(nullptr) <= 0) return 5;
  timespec nap{0, 1000};
  if (nanosleep(&nap, nullptr) != 0) return 6;
  return 0;
}

TEST(ProcessLockdownDeathTest, StillReadsWritesAllocatesAndRunsThreads) {
  EXPECT_EXIT(_exit(StillWorkingChild()), testing::ExitedWithCode(0), "log");
}

}  // namespace
}  // namespace sb
