/*
 * Runs the server program as a child, with its stdout on a pipe and its stderr appended to the
 * log. Start learns the port from the line the child prints; Kill ends and reaps the child. Both
 * keep pid_ at -1 while there is none, and a running child must be killed before Start is called
 * again, since Start overwrites pid_.
 */
#include "tests/server/server_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>

extern char** environ;

namespace sb::server {

bool ServerProcess::Start() {
  int out[2];
  // Close-on-exec keeps both pipe ends out of the child; the copy made on its stdout doesn't carry
  // the flag.
  if (pipe2(out, O_CLOEXEC) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, log_.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  std::vector<std::string> argv = {SWITCHBACK_SERVER};
  argv.insert(argv.end(), args_.begin(), args_.end());
  argv.insert(argv.end(), {"--port", "0"});
  std::vector<char*> raw;
  for (std::string& a : argv) raw.push_back(a.data());
  raw.push_back(nullptr);
  int rc = posix_spawn(&pid_, raw[0], &actions, nullptr, raw.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // While this end stayed open here, a child that died early would never show as end of file.
  close(out[1]);
  if (rc != 0) {
    pid_ = -1;
    close(out[0]);
    return false;
  }
  // "switchback-server: listening on http://127.0.0.1:PORT (...)"
  std::string said;
  char buffer[256];
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  // The " (" comes after the port, so once it has arrived all the port's digits have too.
  while (said.find(" (") == std::string::npos && std::chrono::steady_clock::now() < until) {
    pollfd p{out[0], POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) continue;
    ssize_t n = read(out[0], buffer, sizeof buffer);
    if (n <= 0) break;
    said.append(buffer, static_cast<size_t>(n));
  }
  close(out[0]);
  // Searching back from " (" finds the colon before the port, not the one in "http:"; atoi then
  // stops at the space.
  size_t colon = said.rfind(':', said.find(" ("));
  port_ = colon == std::string::npos ? 0 : std::atoi(said.c_str() + colon + 1);
  if (port_ > 0) return true;
  Kill();
  return false;
}

void ServerProcess::Kill() {
  if (pid_ <= 0) return;
  kill(pid_, SIGKILL);
  // Waiting reaps the child, so no zombie is left.
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

std::string ServerProcess::Log() const {
  std::ifstream in(log_);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace sb::server
