#pragma once
// What the replayer keeps once it has loaded what it needs, before it reads a single replay: it may
// read standard input, write standard output and error, map and free memory (never executable),
// wait on futexes, read clocks and sleep, start threads of its own (the advert networks' callback
// thread), signal its own threads, and exit. The kernel refuses every other call with EPERM from
// then on (a seccomp filter), whoever runs it, root included: no file is opened, no socket made, no
// other process signalled, nothing unlinked or renamed, no program or process started.
namespace sb {

class ProcessLockdown {
 public:
  // What a re-play reads from disk, read now: the assets, the time zone.
  static bool LoadWhatARePlayNeeds();
  // False, with errno, when the kernel would not take the filter.
  static bool Enter();
};

}  // namespace sb
