// Times whole runs of commands: fork, exec, wait, as a user's shell would
// start them, with the child's peak resident memory.
//
//   bench_spawn RUNS [NAME=VALUE ...] -- COMMAND [ARGUMENT ...]
//       one line per run: microseconds, KiB, exit status
//   bench_spawn pairs PAIRS [NAME=VALUE ...] -- PEER [ARGUMENT ...] -- OURS [ARGUMENT ...]
//       the two commands in turn, the first of each pair alternating between
//       them so that neither always runs on a cache the other warmed; one line
//       per pair: peer µs, ours µs, peer KiB, ours KiB, ours' exit status
//
// The environment is this process's own plus the given settings, for both
// commands; the children's standard streams go to /dev/null.
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Harness.h"

namespace {

struct Result {
  long micros = -1;
  long kilobytes = 0;
  int status = -1;
};

Result RunOnce(char** command) {
  Result result;
  struct timespec start, end;
  clock_gettime(CLOCK_MONOTONIC, &start);
  pid_t child = StartQuietly(command);
  if (child < 0) return result;
  int status = 0;
  struct rusage usage;
  if (wait4(child, &status, 0, &usage) != child) return result;
  clock_gettime(CLOCK_MONOTONIC, &end);
  result.micros = (end.tv_sec - start.tv_sec) * 1000000L + (end.tv_nsec - start.tv_nsec) / 1000;
  result.kilobytes = usage.ru_maxrss;
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

// The settings from argv[at] up to "--"; answers the index of the "--".
int TakeSettings(int argc, char* argv[], int at) {
  for (; at < argc && std::strcmp(argv[at], "--") != 0; ++at) putenv(argv[at]);
  return at;
}

int Usage(const char* program) {
  std::fprintf(stderr,
               "usage: %s RUNS [NAME=VALUE ...] -- COMMAND [ARGUMENT ...]\n"
               "       %s pairs PAIRS [NAME=VALUE ...] -- PEER ... -- OURS ...\n",
               program, program);
  return 2;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc < 4) return Usage(argv[0]);
  if (std::strcmp(argv[1], "pairs") == 0) {
    int pairs = std::atoi(argv[2]);
    int at = TakeSettings(argc, argv, 3);
    if (at + 1 >= argc) return Usage(argv[0]);
    char** peer = argv + at + 1;
    int second = at + 1;
    while (second < argc && std::strcmp(argv[second], "--") != 0) ++second;
    if (second + 1 >= argc) return Usage(argv[0]);
    argv[second] = nullptr;  // ends the peer's arguments
    char** ours = argv + second + 1;
    for (int pair = 0; pair < pairs; ++pair) {
      Result first, other;
      if (pair % 2 == 0) {
        first = RunOnce(peer);
        other = RunOnce(ours);
      } else {
        other = RunOnce(ours);
        first = RunOnce(peer);
      }
      if (first.micros < 0 || other.micros < 0) return 1;
      std::printf("%ld %ld %ld %ld %d\n", first.micros, other.micros, first.kilobytes,
                  other.kilobytes, other.status);
    }
    return 0;
  }
  int runs = std::atoi(argv[1]);
  int at = TakeSettings(argc, argv, 2);
  if (at + 1 >= argc) return Usage(argv[0]);
  char** command = argv + at + 1;
  for (int run = 0; run < runs; ++run) {
    Result result = RunOnce(command);
    if (result.micros < 0) return 1;
    std::printf("%ld %ld %d\n", result.micros, result.kilobytes, result.status);
  }
  return 0;
}
