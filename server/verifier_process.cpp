#include "server/verifier_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace sb::server {

namespace {

constexpr size_t kMaxAnswer = 64 * 1024;

// What the replayer may see of the server's environment: no credentials, no proxies, no display.
std::vector<std::string> MinimalEnvironment() {
  std::vector<std::string> env = {"PATH=/usr/bin:/bin", "LC_ALL=C"};
  if (const char* assets = std::getenv("SWITCHBACK_ASSETS_DIR"); assets && *assets)
    env.push_back(std::string("SWITCHBACK_ASSETS_DIR=") + assets);
  return env;
}

void SetLimit(int resource, rlim_t value) {
  rlimit r{value, value};
  setrlimit(resource, &r);
}

// A folder another server made for its replayers, once that server is gone (killed, so it could
// not remove it): removed, when it is empty.
void RemoveFoldersOfGoneServers(const std::filesystem::path& temp, const std::string& prefix) {
  std::error_code ec;
  for (auto it = std::filesystem::directory_iterator(temp, ec); !ec && it != std::filesystem::directory_iterator();
       it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (name.rfind(prefix, 0) != 0 || name.size() == prefix.size() ||
        name.find_first_not_of("0123456789", prefix.size()) != std::string::npos || name.size() > prefix.size() + 9)
      continue;
    pid_t owner = static_cast<pid_t>(std::stol(name.substr(prefix.size())));
    if (owner != getpid() && kill(owner, 0) != 0 && errno == ESRCH) rmdir(it->path().c_str());
  }
}

// The empty folder every replayer of this process works in, instead of the server's folder: named
// by the process's id, readable but not writable, removed at exit. Empty when it cannot be made.
const std::string& WorkingFolder() {
  static const struct Folder {
    std::string path;
    Folder() {
      std::error_code ec;
      std::filesystem::path temp = std::filesystem::temp_directory_path(ec);
      if (ec) return;
      const std::string prefix = "switchback-replayer-";
      RemoveFoldersOfGoneServers(temp, prefix);
      std::string p = (temp / (prefix + std::to_string(getpid()))).string();
      struct stat st {};
      bool ours = mkdir(p.c_str(), 0500) == 0 ||
                  (errno == EEXIST && lstat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid());
      if (ours) path = p;
    }
    ~Folder() {
      if (!path.empty()) rmdir(path.c_str());
    }
  } folder;
  return folder.path;
}

// Between fork and exec in a threaded server: async-signal-safe calls only.
[[noreturn]] void BecomeReplayer(const char* program, char* const argv[], char* const envp[], int in, int out,
                                 const VerifierLimits& limits, const char* folder) {
  setpgid(0, 0);
  if (chdir(folder) != 0) _exit(127);
  // Namespaces of its own where the kernel allows them: users, network (no interface to reach
  // anything through) and mounts; for root where user namespaces are refused (a container), the
  // other two; else none. The replayer's own lockdown holds either way.
  if (unshare(CLONE_NEWUSER | CLONE_NEWNET | CLONE_NEWNS) != 0) unshare(CLONE_NEWNET | CLONE_NEWNS);
  dup2(in, 0);
  dup2(out, 1);
  syscall(SYS_close_range, 3u, ~0u, 0u);  // no socket, database or pipe of the server's
  SetLimit(RLIMIT_FSIZE, 0);              // it writes no files: a write past 0 bytes is a SIGXFSZ
  SetLimit(RLIMIT_CORE, 0);
  if (limits.addressSpaceBytes) SetLimit(RLIMIT_AS, limits.addressSpaceBytes);
  if (limits.cpuSeconds > 0) SetLimit(RLIMIT_CPU, static_cast<rlim_t>(std::ceil(limits.cpuSeconds)));
  execve(program, argv, envp);
  _exit(127);
}

}  // namespace

std::unique_ptr<VerifierProcess> VerifierProcess::Start(const std::filesystem::path& program,
                                                        const VerifierLimits& limits, std::string& why) {
  std::string path = program.string();
  std::vector<std::string> env = MinimalEnvironment();
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  char* argv[] = {path.data(), nullptr};
  const std::string& folder = WorkingFolder();
  if (folder.empty()) {
    why = "cannot make the replayers' working folder in the temporary folder";
    return nullptr;
  }
  int toChild[2], fromChild[2];
  // Close-on-exec: a replayer started by another worker must not hold these open.
  if (pipe2(toChild, O_CLOEXEC) != 0) {
    why = "no pipes";
    return nullptr;
  }
  if (pipe2(fromChild, O_CLOEXEC) != 0) {
    close(toChild[0]);
    close(toChild[1]);
    why = "no pipes";
    return nullptr;
  }
  pid_t pid = fork();
  if (pid == 0) BecomeReplayer(path.c_str(), argv, envp.data(), toChild[0], fromChild[1], limits, folder.c_str());
  close(toChild[0]);
  close(fromChild[1]);
  if (pid < 0) {
    close(toChild[1]);
    close(fromChild[0]);
    why = std::string("cannot start a process: ") + std::strerror(errno);
    return nullptr;
  }
  setpgid(pid, pid);  // also here: the group must exist before any kill of it
  fcntl(toChild[1], F_SETFL, O_NONBLOCK);
  fcntl(fromChild[0], F_SETFL, O_NONBLOCK);
  return std::unique_ptr<VerifierProcess>(new VerifierProcess(pid, toChild[1], fromChild[0]));
}

VerifierProcess::~VerifierProcess() {
  close(in_);
  close(out_);
  Reap();
}

// Until its leader is reaped the group's id cannot be reused, so the kill reaches only its members.
std::string VerifierProcess::Reap() {
  if (reaped_) return "";
  kill(-pid_, SIGKILL);
  int status = 0;
  while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  reaped_ = true;
  if (WIFSIGNALED(status) && WTERMSIG(status) != SIGKILL)
    return "the re-play was stopped by signal " + std::to_string(WTERMSIG(status));
  if (WIFEXITED(status) && WEXITSTATUS(status) == 127) return "the server cannot start its replayer";
  return "the re-play failed";
}

bool VerifierProcess::Alive() {
  if (reaped_) return false;
  // Looked at without reaping it: the group is killed (Reap) while its id is still ours.
  siginfo_t info{};
  if (waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == 0) return true;
  Reap();
  return false;
}

bool VerifierProcess::Send(std::string_view bytes, Deadline deadline) {
  while (!bytes.empty()) {
    ssize_t w = write(in_, bytes.data(), bytes.size());
    if (w > 0) {
      bytes.remove_prefix(static_cast<size_t>(w));
      continue;
    }
    if (w < 0 && errno != EAGAIN && errno != EINTR) return false;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd p{in_, POLLOUT, 0};
    poll(&p, 1, static_cast<int>(left.count()) + 1);
  }
  return true;
}

bool VerifierProcess::ReadLine(Deadline deadline, std::string& line) {
  for (;;) {
    size_t end = buffer_.find('\n');
    if (end != std::string::npos) {
      line = buffer_.substr(0, end);
      buffer_.erase(0, end + 1);
      return true;
    }
    char chunk[8192];
    ssize_t r = read(out_, chunk, sizeof chunk);
    if (r > 0) {
      buffer_.append(chunk, static_cast<size_t>(r));
      if (buffer_.size() > kMaxAnswer) return false;
      continue;
    }
    if (r == 0 || (errno != EAGAIN && errno != EINTR)) return false;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd p{out_, POLLIN, 0};
    poll(&p, 1, static_cast<int>(left.count()) + 1);
  }
}

VerifierProcess::Exchange VerifierProcess::Ask(std::string_view replay, Deadline deadline) {
  Exchange e;
  ++runs_;
  std::string header = std::to_string(replay.size()) + "\n";
  if (Send(header, deadline) && Send(replay, deadline) && ReadLine(deadline, e.answer)) {
    e.outcome = Outcome::Answered;
    return e;
  }
  bool late = std::chrono::steady_clock::now() >= deadline;
  // Either way it is finished with: killed (with its group) if it still runs.
  e.death = Reap();
  e.outcome = late ? Outcome::TimedOut : Outcome::Died;
  return e;
}

}  // namespace sb::server
