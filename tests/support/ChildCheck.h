// Checks run in a forked child process, for what the test process itself must not do: shed the
// superuser's rights, or mount a disk of its own. The child reports by its exit code.
#pragma once

#include <sys/types.h>

#include <functional>

/// The exit code of a child that could not set itself up (no rights to shed, no disk to mount).
constexpr int CHILD_NOT_SET_UP_EXIT = 255;
/// What WaitForCheck gives for such a child: the test is to be skipped.
constexpr int CHILD_NOT_SET_UP = -1;
/// What WaitForCheck gives for a child that did not exit: the test has already failed.
constexpr int CHILD_DIED = -2;

/// Waits for the child and gives its exit code, or CHILD_NOT_SET_UP. A child killed by a signal
/// crashed in the code under test: that fails the running test, and gives CHILD_DIED.
int WaitForCheck(pid_t child);

/// Runs check() in a child process without the rights of the superuser, so that file
/// permissions apply as they do for a player, and gives WaitForCheck's answer.
int RunUnprivileged(const std::function<int()>& check);
