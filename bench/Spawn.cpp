// Times whole runs of a command: fork, exec, wait, as a user's shell would
// start it. Prints one line per run: the wall time in microseconds and the
// child's peak resident memory in KiB.
//
//   bench_spawn RUNS [NAME=VALUE ...] -- COMMAND [ARGUMENT ...]
//
// The environment is this process's own plus the given settings; the child's
// standard output and error go to /dev/null.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Harness.h"

int main(int argc, char* argv[]) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s RUNS [NAME=VALUE ...] -- COMMAND [ARGUMENT ...]\n", argv[0]);
    return 2;
  }
  int runs = std::atoi(argv[1]);
  int at = 2;
  for (; at < argc && std::strcmp(argv[at], "--") != 0; ++at) putenv(argv[at]);
  if (at + 1 >= argc) return 2;
  char** command = argv + at + 1;

  for (int run = 0; run < runs; ++run) {
    struct timespec start, end;
    clock_gettime(CLOCK_MONOTONIC, &start);
    pid_t child = StartQuietly(command);
    if (child < 0) return 1;
    int status = 0;
    struct rusage usage;
    if (wait4(child, &status, 0, &usage) != child) return 1;
    clock_gettime(CLOCK_MONOTONIC, &end);
    long micros = (end.tv_sec - start.tv_sec) * 1000000L + (end.tv_nsec - start.tv_nsec) / 1000;
    int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::printf("%ld %ld %d\n", micros, usage.ru_maxrss, code);
  }
  return 0;
}
