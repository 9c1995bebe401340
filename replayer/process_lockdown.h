#pragma once
// What the replayer gives up before it reads a single replay: starting programs and processes.
// The kernel refuses them from then on (a seccomp filter), whoever runs it, root included; threads
// (the advert networks' callback thread) are still allowed.
namespace sb {

// False, with errno, when the kernel would not take the filter.
bool ForbidNewProcesses();

}  // namespace sb
