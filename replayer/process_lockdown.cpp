#include "replayer/process_lockdown.h"

#include <linux/audit.h>
#include <sqlite3.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <system_error>
#include <vector>

#include "engine/assets.h"
#include "engine/file_system.h"

namespace sb {

namespace {

#if defined(__x86_64__)
constexpr uint32_t kArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr uint32_t kArch = AUDIT_ARCH_AARCH64;
#else
#error "no seccomp architecture for this target"
#endif

constexpr uint32_t kRefuse = SECCOMP_RET_ERRNO | EPERM;

// The sanitizer builds (address and undefined together) check a vtable before a virtual call by
// writing it to a pipe of their own; -fsanitize=address marks them.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

// The first descriptor above every one open now. Descriptors below it that are free are filled
// with copies of standard input, so every descriptor made from now on (only pipes can be) is at it
// or above.
uint32_t FirstNewDescriptor() {
  int highest = STDERR_FILENO;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
    int fd = std::atoi(entry.path().filename().c_str());
    highest = std::max(highest, fd);
  }
  for (int fd = dup(STDIN_FILENO); fd >= 0 && fd < highest; fd = dup(STDIN_FILENO)) {
  }
  return static_cast<uint32_t>(highest) + 1;
}

// A seccomp program: each rule matches one syscall number and either allows it, allows it on a
// condition on one argument (its low 32 bits: fds, flags and protections all live there), or fails
// it; a call no rule matches is refused.
class Filter {
 public:
  Filter() {
    Load(offsetof(seccomp_data, arch));
    Jump(BPF_JEQ, kArch, 1, 0);
    Return(SECCOMP_RET_KILL_PROCESS);  // a syscall of another ABI cannot be judged by number
    LoadNumber();
#if defined(__x86_64__)
    Jump(BPF_JGE, 0x40000000, 0, 1);  // the x32 numbers
    Return(SECCOMP_RET_KILL_PROCESS);
#endif
  }
  void Allow(long nr) { Rule(nr, {Ret(SECCOMP_RET_ALLOW)}); }
  void Fail(long nr, int error) { Rule(nr, {Ret(SECCOMP_RET_ERRNO | static_cast<uint32_t>(error))}); }
  // Allowed when the argument is one of values, or (when given) at least orFrom.
  void AllowIfArgIs(long nr, int arg, std::initializer_list<uint32_t> values, std::optional<uint32_t> orFrom = {}) {
    std::vector<sock_filter> body = {Ld(ArgOffset(arg))};
    uint8_t left = static_cast<uint8_t>(values.size() + (orFrom ? 1 : 0));
    for (uint32_t v : values) body.push_back(Jmp(BPF_JEQ, v, left--, 0));  // to the allow past the refusal
    if (orFrom) body.push_back(Jmp(BPF_JGE, *orFrom, left--, 0));
    body.push_back(Ret(kRefuse));
    body.push_back(Ret(SECCOMP_RET_ALLOW));
    Rule(nr, body);
  }
  // Allowed when the argument has none of bits.
  void AllowIfArgLacks(long nr, int arg, uint32_t bits) {
    Rule(nr, {Ld(ArgOffset(arg)), Jmp(BPF_JSET, bits, 0, 1), Ret(kRefuse), Ret(SECCOMP_RET_ALLOW)});
  }
  // Allowed when the argument has the bit.
  void AllowIfArgHas(long nr, int arg, uint32_t bit) {
    Rule(nr, {Ld(ArgOffset(arg)), Jmp(BPF_JSET, bit, 1, 0), Ret(kRefuse), Ret(SECCOMP_RET_ALLOW)});
  }
  bool Install() {
    Return(kRefuse);
    sock_fprog program{static_cast<unsigned short>(code_.size()), code_.data()};
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) return false;
    return prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
  }

 private:
  static size_t ArgOffset(int arg) { return offsetof(seccomp_data, args) + sizeof(uint64_t) * static_cast<size_t>(arg); }
  static sock_filter Ld(size_t offset) {
    return {static_cast<uint16_t>(BPF_LD | BPF_W | BPF_ABS), 0, 0, static_cast<uint32_t>(offset)};
  }
  static sock_filter Jmp(uint16_t op, uint32_t k, uint8_t yes, uint8_t no) {
    return {static_cast<uint16_t>(BPF_JMP | op | BPF_K), yes, no, k};
  }
  static sock_filter Ret(uint32_t what) { return {static_cast<uint16_t>(BPF_RET | BPF_K), 0, 0, what}; }
  void Load(size_t offset) { code_.push_back(Ld(offset)); }
  void LoadNumber() { Load(offsetof(seccomp_data, nr)); }
  void Jump(uint16_t op, uint32_t k, uint8_t yes, uint8_t no) { code_.push_back(Jmp(op, k, yes, no)); }
  void Return(uint32_t what) { code_.push_back(Ret(what)); }
  // The body runs when the number matches and ends in a return; a body that loaded an argument is
  // followed by no other rule, so the number is loaded again only where a later rule needs it.
  void Rule(long nr, std::vector<sock_filter> body) {
    if (numberLost_) LoadNumber();
    Jump(BPF_JEQ, static_cast<uint32_t>(nr), 0, static_cast<uint8_t>(body.size()));
    code_.insert(code_.end(), body.begin(), body.end());
    numberLost_ = body.size() > 1;
  }
  std::vector<sock_filter> code_;
  bool numberLost_ = false;
};

}  // namespace

bool ProcessLockdown::LoadWhatARePlayNeeds() {
  tzset();  // the local time zone, read once; later local times use it without a look at the disk
  unsigned char seed = 0;
  sqlite3_randomness(1, &seed);  // the in-memory leaderboard's generator, seeded from the kernel now
  return files::KeepReadOnlyCopy(Assets::Root());
}

bool ProcessLockdown::Enter() {
  Filter f;
  f.AllowIfArgIs(SYS_read, 0, {STDIN_FILENO});
  std::optional<uint32_t> sanitizerPipes;
  if (kSanitized) {
    // Its pipes, made and closed as it checks; of the descriptors open now only the answer's and
    // the log's are written. A thread it starts looks up its own stack, and with it its CPUs.
    sanitizerPipes = FirstNewDescriptor();
    for (long nr : {SYS_pipe2, SYS_close, SYS_sched_getaffinity}) f.Allow(nr);
#ifdef SYS_pipe
    f.Allow(SYS_pipe);
#endif
  }
  f.AllowIfArgIs(SYS_write, 0, {STDOUT_FILENO, STDERR_FILENO}, sanitizerPipes);
  // Memory, never executable: no code arrives after the load.
  f.AllowIfArgLacks(SYS_mmap, 2, PROT_EXEC);
  f.AllowIfArgLacks(SYS_mprotect, 2, PROT_EXEC);
  for (long nr : {SYS_munmap, SYS_mremap, SYS_brk, SYS_madvise}) f.Allow(nr);
  // Threads: futexes, their start and end, and signals to them (abort included) from inside.
  for (long nr : {SYS_futex, SYS_set_robust_list, SYS_rseq, SYS_sched_yield, SYS_getpid, SYS_gettid,
                  SYS_rt_sigprocmask, SYS_rt_sigreturn, SYS_sigaltstack, SYS_exit, SYS_exit_group, SYS_restart_syscall})
    f.Allow(nr);
  f.AllowIfArgIs(SYS_tgkill, 0, {static_cast<uint32_t>(getpid())});
  f.AllowIfArgHas(SYS_clone, 0, CLONE_THREAD);
  // clone3's flags sit in memory, out of the filter's reach; the C library then falls back to clone.
  f.Fail(SYS_clone3, ENOSYS);
  for (long nr : {SYS_clock_gettime, SYS_clock_getres, SYS_gettimeofday, SYS_clock_nanosleep, SYS_nanosleep})
    f.Allow(nr);
  return f.Install();
}

}  // namespace sb
