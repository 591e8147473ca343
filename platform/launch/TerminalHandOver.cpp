// The pipe that hands a terminal from one program to the next.
#include "launch/TerminalHandOver.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace {
int gWaitFd = -1;
}

bool MakeTerminalHandOver(int* keep, int* give) {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) return false;
  // The started program's copy, without close-on-exec, away from the
  // standard descriptors.
  int inherited = fcntl(ends[0], F_DUPFD, 3);
  close(ends[0]);
  if (inherited < 0) {
    close(ends[1]);
    return false;
  }
  *keep = ends[1];
  *give = inherited;
  return true;
}

void TakeTerminalHandOverSetting() {
  const char* setting = std::getenv(kTerminalWaitSetting);
  if (setting == nullptr) return;
  char* end = nullptr;
  long fd = std::strtol(setting, &end, 10);
  unsetenv(kTerminalWaitSetting);
  struct stat status;
  if (end == nullptr || *end != '\0' || fd < 3 || fd > 65535 ||
      fstat(static_cast<int>(fd), &status) != 0 || !S_ISFIFO(status.st_mode))
    return;
  gWaitFd = static_cast<int>(fd);
  fcntl(gWaitFd, F_SETFD, FD_CLOEXEC);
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
