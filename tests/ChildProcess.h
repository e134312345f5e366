// Runs a piece of a test in a child process with a deadline, for code that
// might block for ever (a read from a named pipe): the test fails instead of
// hanging.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <thread>

// The exit code of body() run in a child, or -1 when the child had not
// ended after `seconds` (it is then killed) or did not end normally.
template <class Body>
int RunInChildWithin(double seconds, Body body) {
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) _exit(body());
  if (child < 0) return -1;
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  int status = 0;
  pid_t done = 0;
  while ((done = waitpid(child, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  if (done == 0) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The id of a process that has ended: a child that exited at once and was
// reaped, for a name that must belong to no running process.
inline pid_t EndedProcessId() {
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) _exit(0);
  if (child > 0) waitpid(child, nullptr, 0);
  return child;
}
