// Times start-up to the first full screen on a pseudo-terminal of 80x24: a
// run starts the command on the terminal and ends when the command has drawn
// and then stayed quiet for a while; the figure is the time of the last byte
// of that first screen. The command is then killed, or with --terminate sent
// SIGTERM and waited for (so that a profiler it runs under can write its
// figures). One line per run: the time in microseconds and the bytes drawn.
//
//   bench_pty [--terminate] RUNS QUIET_MS -- COMMAND [ARGUMENT ...]
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Harness.h"

int main(int argc, char* argv[]) {
  bool terminate = argc > 1 && std::strcmp(argv[1], "--terminate") == 0;
  if (terminate) --argc, ++argv;
  if (argc < 5 || std::strcmp(argv[3], "--") != 0) {
    std::fprintf(stderr, "usage: %s [--terminate] RUNS QUIET_MS -- COMMAND [ARGUMENT ...]\n",
                 argv[0]);
    return 2;
  }
  int runs = std::atoi(argv[1]);
  int quietMs = std::atoi(argv[2]);
  char** command = argv + 4;
  const long kGiveUp = 20 * 1000000L;

  for (int run = 0; run < runs; ++run) {
    struct winsize size = {24, 80, 0, 0};
    int master = -1;
    long start = Micros();
    pid_t child = forkpty(&master, nullptr, nullptr, &size);
    if (child == 0) {
      execvp(command[0], command);
      _exit(127);
    }
    if (child < 0) return 1;
    long last = -1, bytes = 0;
    char buffer[65536];
    for (;;) {
      long now = Micros();
      if (now - start > kGiveUp) break;
      int wait = last < 0 ? 1000 : quietMs - static_cast<int>((now - last) / 1000);
      if (last >= 0 && wait <= 0) break;
      struct pollfd ready = {master, POLLIN, 0};
      int got = poll(&ready, 1, wait);
      if (got < 0) break;
      if (got == 0) continue;
      ssize_t count = read(master, buffer, sizeof buffer);
      if (count <= 0) break;  // the command ended
      last = Micros();
      bytes += count;
    }
    kill(child, terminate ? SIGTERM : SIGKILL);
    // What the command writes as it ends is read, so that it never waits on
    // a full terminal.
    while (terminate) {
      struct pollfd ready = {master, POLLIN, 0};
      if (poll(&ready, 1, 1000) <= 0 || read(master, buffer, sizeof buffer) <= 0) break;
    }
    waitpid(child, nullptr, 0);
    close(master);
    std::printf("%ld %ld\n", last < 0 ? -1 : last - start, bytes);
    std::fflush(stdout);
  }
  return 0;
}
