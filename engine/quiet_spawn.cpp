/*
 * Launches a program with one argument through posix_spawnp and returns without waiting, its three
 * standard streams redirected by a list of file actions.
 */
#include "engine/quiet_spawn.h"

#include <fcntl.h>
#include <spawn.h>

#include <cerrno>

extern char** environ;

namespace sb {

pid_t SpawnQuietly(const char* program, const std::string& argument, int* errorNumber) {
#ifdef __EMSCRIPTEN__
  (void)program;
  (void)argument;
  if (errorNumber) *errorNumber = ENOSYS;  // a page starts no programs
  return 0;
#else
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
  // Actions run in the order added: descriptor 1 must be open before 2 is made a copy of it.
  posix_spawn_file_actions_adddup2(&files, 1, 2);
  std::string arg = argument;
  char* argv[] = {const_cast<char*>(program), arg.data(), nullptr};
  pid_t pid = 0;
  // The error number is the return value itself, not errno.
  int error = posix_spawnp(&pid, program, &files, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&files);
  if (errorNumber) *errorNumber = error;
  return error == 0 ? pid : 0;
#endif
}

}  // namespace sb
