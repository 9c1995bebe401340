#pragma once
// One long-lived replayer process (switchback-replayer) and the pipes to it. It runs in a process
// group of its own, so whatever it leaves running dies with it, under limits on its address space,
// file size and core dumps, with a minimal environment and no descriptor of the server's but its
// two pipes (and stderr, for a crash report), in an empty working folder it cannot write to and, where the kernel
// allows, its own user, network and mount namespaces.
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace sb::server {

struct VerifierLimits {
  double cpuSeconds = 0;          // over the process's whole life; 0 for none
  size_t addressSpaceBytes = 0;   // 0 for none
};

class VerifierProcess {
 public:
  using Deadline = std::chrono::steady_clock::time_point;
  // Null, with why, when the program cannot be started.
  static std::unique_ptr<VerifierProcess> Start(const std::filesystem::path& program, const VerifierLimits& limits,
                                                std::string& why);
  // Kills the whole group and reaps the process.
  ~VerifierProcess();
  VerifierProcess(const VerifierProcess&) = delete;

  enum class Outcome { Answered, TimedOut, Died };
  struct Exchange {
    Outcome outcome = Outcome::Died;
    std::string answer;  // the answer line, without its newline
    std::string death;   // how the process ended, when it did
  };
  // Sends one replay and waits for the answer until the deadline. After anything but an answer
  // the process is of no further use.
  Exchange Ask(std::string_view replay, Deadline deadline);
  // False once the process has ended (crashed, killed) while it waited for work; it is reaped.
  bool Alive();
  pid_t pid() const { return pid_; }
  size_t runs() const { return runs_; }

 private:
  VerifierProcess(pid_t pid, int in, int out) : pid_(pid), in_(in), out_(out) {}
  bool Send(std::string_view bytes, Deadline deadline);
  bool ReadLine(Deadline deadline, std::string& line);
  std::string Reap();

  pid_t pid_;
  int in_, out_;
  bool reaped_ = false;
  size_t runs_ = 0;
  std::string buffer_;
};

}  // namespace sb::server
