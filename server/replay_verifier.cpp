#include "server/replay_verifier.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <system_error>
#include <vector>

extern char** environ;

namespace sb::server {

namespace {

constexpr size_t kMaxOutput = 64 * 1024;

struct Pipe {
  int read = -1, write = -1;
  bool Open() {
    int fds[2];
    // Close-on-exec: a child spawned by another worker must not hold our ends open.
    if (pipe2(fds, O_CLOEXEC) != 0) return false;
    read = fds[0];
    write = fds[1];
    return true;
  }
  static void Close(int& fd) {
    if (fd >= 0) close(fd);
    fd = -1;
  }
  ~Pipe() {
    Close(read);
    Close(write);
  }
};

Verdict Refused(std::string why) {
  Verdict v;
  v.reason = std::move(why);
  return v;
}

// The child's refusal line: the last non-empty line it wrote to stderr.
std::string LastLine(const std::string& text) {
  size_t end = text.find_last_not_of("\n\r ");
  if (end == std::string::npos) return "";
  size_t start = text.rfind('\n', end);
  std::string line = text.substr(start == std::string::npos ? 0 : start + 1, end + 1 - (start == std::string::npos ? 0 : start + 1));
  const std::string prefix = "switchback replay: -: ";
  return line.rfind(prefix, 0) == 0 ? line.substr(prefix.size()) : line;
}

Verdict ParseSummary(const std::string& out) {
  nlohmann::json j = nlohmann::json::parse(out, nullptr, false);
  if (j.is_discarded() || !j.is_object() || !j["score"].is_number_integer() || !j["diamonds"].is_number_integer() ||
      !j["frames"].is_number_integer())
    return Refused("the re-play gave no summary");
  Verdict v;
  v.played = true;
  v.score = j["score"].get<int32_t>();
  v.diamonds = j["diamonds"].get<uint32_t>();
  v.frames = j["frames"].get<uint32_t>();
  v.matchesRecording = j.value("matchesRecording", false);
  v.ended = j.value("isDead", false);
  return v;
}

}  // namespace

ReplayVerifier::ReplayVerifier(std::filesystem::path replayer, double timeLimitSeconds)
    : replayer_(std::move(replayer)), timeLimit_(timeLimitSeconds) {
  // A child that exits before reading its whole replay must not take the server down with SIGPIPE.
  signal(SIGPIPE, SIG_IGN);
}

namespace {

// The child's scratch folder (its data and cache folders go under TMPDIR): ours to remove, so a
// child killed at its time limit leaves nothing behind.
class Scratch {
 public:
  Scratch() {
    std::error_code ec;
    std::string pattern = (std::filesystem::temp_directory_path(ec) / "switchback-verify-XXXXXX").string();
    if (!ec && mkdtemp(pattern.data())) path_ = pattern;
  }
  ~Scratch() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Our environment with TMPDIR pointing at the scratch folder.
std::vector<std::string> ChildEnvironment(const std::filesystem::path& tmp) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "TMPDIR=", 7) != 0) env.emplace_back(*e);
  env.push_back("TMPDIR=" + tmp.string());
  return env;
}

}  // namespace

Verdict ReplayVerifier::Verify(std::string_view replay) const {
  Scratch scratch;
  if (scratch.path().empty()) return Refused("server busy: no scratch folder");
  std::vector<std::string> env = ChildEnvironment(scratch.path());
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  Pipe in, out, err;
  if (!in.Open() || !out.Open() || !err.Open()) return Refused("server busy: no pipes");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in.read, 0);
  posix_spawn_file_actions_adddup2(&actions, out.write, 1);
  posix_spawn_file_actions_adddup2(&actions, err.write, 2);
  std::string path = replayer_.string();
  char replayArg[] = "replay", stdinArg[] = "-";
  char* argv[] = {path.data(), replayArg, stdinArg, nullptr};
  pid_t pid = -1;
  int rc = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return Refused("server cannot start its replayer");
  // The kernel's own limit backs up the wall-clock one below.
  rlimit cpu{static_cast<rlim_t>(std::ceil(timeLimit_)) + 1, static_cast<rlim_t>(std::ceil(timeLimit_)) + 2};
  prlimit(pid, RLIMIT_CPU, &cpu, nullptr);
  Pipe::Close(in.read);
  Pipe::Close(out.write);
  Pipe::Close(err.write);
  fcntl(in.write, F_SETFL, O_NONBLOCK);

  std::string stdoutText, stderrText;
  size_t written = 0;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeLimit_);
  bool timedOut = false;
  while (out.read >= 0 || err.read >= 0) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      timedOut = true;
      break;
    }
    pollfd fds[3];
    nfds_t n = 0;
    int* owners[3];
    auto watch = [&](int& fd, short events) {
      if (fd < 0) return;
      fds[n] = {fd, events, 0};
      owners[n++] = &fd;
    };
    watch(in.write, POLLOUT);
    watch(out.read, POLLIN);
    watch(err.read, POLLIN);
    if (poll(fds, n, static_cast<int>(left.count())) < 0 && errno != EINTR) break;
    for (nfds_t i = 0; i < n; ++i) {
      if (!fds[i].revents) continue;
      int& fd = *owners[i];
      if (&fd == &in.write) {
        ssize_t w = write(fd, replay.data() + written, replay.size() - written);
        if (w > 0) written += static_cast<size_t>(w);
        if (w < 0 && errno != EAGAIN) written = replay.size();
        if (written == replay.size()) Pipe::Close(fd);
        continue;
      }
      char buffer[8192];
      ssize_t r = read(fd, buffer, sizeof buffer);
      std::string& text = &fd == &out.read ? stdoutText : stderrText;
      if (r > 0 && text.size() < kMaxOutput) text.append(buffer, static_cast<size_t>(r));
      if (r == 0 || (r < 0 && errno != EAGAIN && errno != EINTR)) Pipe::Close(fd);
    }
  }
  if (timedOut) kill(pid, SIGKILL);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (timedOut) return Refused("the re-play took longer than " + std::to_string(static_cast<int>(timeLimit_)) + " s");
  if (WIFSIGNALED(status)) return Refused("the re-play was stopped by signal " + std::to_string(WTERMSIG(status)));
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::string why = LastLine(stderrText);
    return Refused(why.empty() ? "the re-play failed" : why);
  }
  return ParseSummary(stdoutText);
}

}  // namespace sb::server
