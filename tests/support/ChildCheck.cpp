/*
 * Runs a check in a forked child, shedding superuser rights first when it has them, and turns the
 * child's end into its exit code, a skip marker, or a failure of the running test.
 */
#include "support/ChildCheck.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

int WaitForCheck(pid_t child) {
  if (child < 0) return CHILD_NOT_SET_UP;
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) {
      ADD_FAILURE() << "the child's end was lost: " << std::strerror(errno);
      return CHILD_DIED;
    }
  }
  if (WIFSIGNALED(status)) {
    ADD_FAILURE() << "the child running the check was killed by signal " << WTERMSIG(status)
                  << " (" << strsignal(WTERMSIG(status)) << ")";
    return CHILD_DIED;
  }
  if (WEXITSTATUS(status) == CHILD_NOT_SET_UP_EXIT) return CHILD_NOT_SET_UP;
  return WEXITSTATUS(status);
}

int RunUnprivileged(const std::function<int()>& check) {
  const pid_t pid = fork();
  if (pid == 0) {
    // The group is shed first: after setuid the process could no longer change its group.
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) {
      _exit(CHILD_NOT_SET_UP_EXIT);
    }
    _exit(check());
  }
  return WaitForCheck(pid);
}
