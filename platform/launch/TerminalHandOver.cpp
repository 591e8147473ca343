// The pipe that hands a terminal from one program to the next.
#include "launch/TerminalHandOver.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "launch/InheritedPipe.h"

namespace {
int gWaitFd = -1;
}

bool MakeTerminalHandOver(int* keep, int* give) {
  return MakeInheritedPipe(false, keep, give);
}

void TakeTerminalHandOverSetting() {
  gWaitFd = TakeInheritedPipe(kTerminalWaitSetting);
}

void WaitForTerminalHandOver() {
  if (gWaitFd < 0) return;
  // The other end is closed, or its process has ended: either gives the
  // end of the pipe.
  char buffer[64];
  for (;;) {
    struct pollfd wanted {
      gWaitFd, POLLIN, 0
    };
    if (poll(&wanted, 1, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    ssize_t got = read(gWaitFd, buffer, sizeof buffer);
    if (got == 0 || (got < 0 && errno != EINTR && errno != EAGAIN)) break;
  }
  close(gWaitFd);
  gWaitFd = -1;
}
