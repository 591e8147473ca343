// A fleet of idle processes for the process-list benchmark: forks N children
// that only wait, says "ready" on standard output, and ends them all when its
// standard input closes (or it is told to end). Each child is a forked copy
// of this small program, so a fleet of thousands costs little memory.
//
//   bench_process_fleet N
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char* argv[]) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s N\n", argv[0]);
    return 2;
  }
  long count = std::atol(argv[1]);
  std::vector<pid_t> children;
  children.reserve(static_cast<size_t>(count));
  signal(SIGTERM, [](int) {});  // interrupts the read below
  for (long i = 0; i < count; ++i) {
    pid_t child = fork();
    if (child == 0) {
      // Ends with the fleet, however the fleet ends.
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      if (getppid() == 1) _exit(0);
      for (;;) pause();
    }
    if (child < 0) {
      std::perror("fork");
      break;
    }
    children.push_back(child);
  }
  std::printf("ready %zu\n", children.size());
  std::fflush(stdout);
  char byte;
  while (read(STDIN_FILENO, &byte, 1) > 0) {
  }
  for (pid_t child : children) kill(child, SIGKILL);
  for (pid_t child : children) waitpid(child, nullptr, 0);
  return children.size() == static_cast<size_t>(count) ? 0 : 1;
}
