// What the whole-process benchmarks share: a monotonic clock in
// microseconds, and starting a command with its standard streams on
// /dev/null.
#pragma once

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

inline long Micros() {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1000000L + now.tv_nsec / 1000;
}

// The child's process ID, or -1 when it could not be made.
inline pid_t StartQuietly(char** command) {
  pid_t child = fork();
  if (child == 0) {
    int null = open("/dev/null", O_RDWR);
    dup2(null, STDIN_FILENO);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    execvp(command[0], command);
    _exit(127);
  }
  return child;
}
