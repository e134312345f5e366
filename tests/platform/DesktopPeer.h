// Runs another program (xclip, ImageMagick) beside the test while the
// platform layer keeps polling, so that a program asking us for the
// clipboard's contents gets its answer. Every run has a deadline.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "platform/Platform.h"

// Whether the program is on the PATH.
inline bool HaveTool(const char* tool) {
  return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

struct PeerResult {
  bool finished = false;  // false: killed at the deadline
  int status = -1;        // exit code when finished
  std::string out;        // what it wrote on standard output
};

// Starts `sh -c command` in a process group of its own; its standard output
// goes to outFd (or /dev/null when -1). Returns the group's id, 0 on failure.
inline pid_t StartPeer(const std::string& command, int outFd = -1) {
  pid_t pid = fork();
  if (pid < 0) return 0;
  if (pid == 0) {
    setpgid(0, 0);
    int devNull = open("/dev/null", O_RDWR);
    dup2(devNull, 0);
    dup2(outFd >= 0 ? outFd : devNull, 1);
    execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  setpgid(pid, pid);
  return pid;
}

// Ends a peer's whole process group and collects it.
inline void EndPeer(pid_t pid) {
  if (pid <= 0) return;
  kill(-pid, SIGCONT);
  kill(-pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
}

// Runs the command to its end, polling the platform layer meanwhile; the
// process group is killed when it runs past the deadline, which only a hung
// peer reaches, however busy the machine.
inline PeerResult RunPeer(const std::string& command, double deadline = 120.0) {
  PeerResult r;
  int fds[2];
  if (pipe(fds) != 0) return r;
  fcntl(fds[0], F_SETFL, O_NONBLOCK);
  pid_t pid = StartPeer(command, fds[1]);
  close(fds[1]);
  if (pid == 0) {
    close(fds[0]);
    return r;
  }
  auto drain = [&] {
    char buf[4096];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0) r.out.append(buf, static_cast<size_t>(n));
  };
  const auto start = std::chrono::steady_clock::now();
  for (;;) {
    OsPollEvents();
    drain();
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) {
      drain();
      r.finished = true;
      r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      break;
    }
    if (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() > deadline) {
      EndPeer(pid);
      break;
    }
    usleep(2000);
  }
  close(fds[0]);
  return r;
}
