#include "replayer/process_lockdown.h"

#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/syscall.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace sb {

namespace {

#if defined(__x86_64__)
constexpr uint32_t kArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr uint32_t kArch = AUDIT_ARCH_AARCH64;
#else
#error "no seccomp architecture for this target"
#endif

// LeakSanitizer stops the world from a process it clones; the sanitizer builds keep that one.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kForbidClone = false;
#else
constexpr bool kForbidClone = true;
#endif

class Filter {
 public:
  Filter() {
    Load(offsetof(seccomp_data, arch));
    Jump(BPF_JEQ, kArch, 1, 0);
    Return(SECCOMP_RET_KILL_PROCESS);  // a syscall of another ABI cannot be judged by number
    Load(offsetof(seccomp_data, nr));
#if defined(__x86_64__)
    Jump(BPF_JGE, 0x40000000, 0, 1);  // the x32 numbers
    Return(SECCOMP_RET_KILL_PROCESS);
#endif
  }
  // The syscall fails with error instead of running.
  void Refuse(uint32_t nr, int error) {
    Jump(BPF_JEQ, nr, 0, 1);
    Return(SECCOMP_RET_ERRNO | static_cast<uint32_t>(error));
  }
  // clone(2) makes threads (CLONE_THREAD) or processes; only threads pass.
  void ThreadsOnly() {
    Jump(BPF_JEQ, SYS_clone, 0, 4);
    Load(offsetof(seccomp_data, args[0]));
    Jump(BPF_JSET, CLONE_THREAD, 0, 1);
    Return(SECCOMP_RET_ALLOW);
    Return(SECCOMP_RET_ERRNO | EPERM);
  }
  bool Install() {
    Return(SECCOMP_RET_ALLOW);
    sock_fprog program{static_cast<unsigned short>(code_.size()), code_.data()};
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) return false;
    return prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
  }

 private:
  void Load(size_t offset) { Add(BPF_LD | BPF_W | BPF_ABS, 0, 0, static_cast<uint32_t>(offset)); }
  void Jump(uint16_t op, uint32_t k, uint8_t yes, uint8_t no) { Add(BPF_JMP | op | BPF_K, yes, no, k); }
  void Return(uint32_t what) { Add(BPF_RET | BPF_K, 0, 0, what); }
  void Add(int code, uint8_t yes, uint8_t no, uint32_t k) { code_.push_back({static_cast<uint16_t>(code), yes, no, k}); }
  std::vector<sock_filter> code_;
};

}  // namespace

bool ForbidNewProcesses() {
  Filter f;
  f.Refuse(SYS_execve, EPERM);
  f.Refuse(SYS_execveat, EPERM);
  if (kForbidClone) {
#ifdef SYS_fork
    f.Refuse(SYS_fork, EPERM);
    f.Refuse(SYS_vfork, EPERM);
#endif
    // Its flags sit in memory, out of the filter's reach; the C library then falls back to clone.
    f.Refuse(SYS_clone3, ENOSYS);
    f.ThreadsOnly();
  }
  return f.Install();
}

}  // namespace sb
