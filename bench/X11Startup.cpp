// Times start-up to the first mapped top-level window on the X server of
// $DISPLAY (no window manager: a top-level window is a child of the root).
// The command is killed once its window is mapped. One line per run: the time
// in microseconds, or -1 when no window came within 20 seconds.
//
//   bench_x11 RUNS -- COMMAND [ARGUMENT ...]
#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Harness.h"

int main(int argc, char* argv[]) {
  if (argc < 4 || std::strcmp(argv[2], "--") != 0) {
    std::fprintf(stderr, "usage: %s RUNS -- COMMAND [ARGUMENT ...]\n", argv[0]);
    return 2;
  }
  int runs = std::atoi(argv[1]);
  char** command = argv + 3;
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "no X display\n");
    return 1;
  }
  Window root = DefaultRootWindow(display);
  XSelectInput(display, root, SubstructureNotifyMask);
  XSync(display, True);
  int connection = ConnectionNumber(display);
  const long kGiveUp = 20 * 1000000L;

  for (int run = 0; run < runs; ++run) {
    long start = Micros();
    pid_t child = StartQuietly(command);
    if (child < 0) return 1;
    long mapped = -1;
    while (mapped < 0 && Micros() - start < kGiveUp) {
      while (mapped < 0 && XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == MapNotify && event.xmap.event == root && !event.xmap.override_redirect)
          mapped = Micros() - start;
      }
      if (mapped >= 0) break;
      struct pollfd ready = {connection, POLLIN, 0};
      poll(&ready, 1, 100);
      int status;
      if (waitpid(child, &status, WNOHANG) == child) {
        child = -1;
        break;
      }
    }
    if (child > 0) {
      kill(child, SIGKILL);
      waitpid(child, nullptr, 0);
    }
    // Let the server take the killed client's windows away before the next run.
    usleep(200000);
    XSync(display, True);
    std::printf("%ld\n", mapped);
    std::fflush(stdout);
  }
  XCloseDisplay(display);
  return 0;
}
