#pragma once
// A switchback-server of its own, as a child process: started on a free port, killed as a crash
// kills it, started again on the same store. What it says on stderr is kept in a log file that
// every start of it appends to.
#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace sb::server {

class ServerProcess {
 public:
  ServerProcess(std::vector<std::string> args, std::filesystem::path log) : args_(std::move(args)), log_(std::move(log)) {}
  ~ServerProcess() { Kill(); }
  ServerProcess(const ServerProcess&) = delete;

  // Starts it and waits for it to listen; false (the log says why) when it does not.
  bool Start();
  // SIGKILL, as a crash or the out-of-memory killer would stop it, and waits for it to end.
  void Kill();
  int port() const { return port_; }
  bool running() const { return pid_ > 0; }
  std::string Log() const;

 private:
  std::vector<std::string> args_;
  std::filesystem::path log_;
  pid_t pid_ = -1;
  int port_ = 0;
};

}  // namespace sb::server
