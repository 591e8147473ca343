// The readiness signal on TOOLBOX_READY_FD.
#include "toolbox/Readiness.h"

#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace {

int gReadyFd = -1;
bool gTaken = false;

void Say(const std::string& text) {
  std::string line = std::string(program_invocation_short_name) + ": " + text + "\n";
  if (write(STDERR_FILENO, line.data(), line.size()) < 0) {
    // Nothing more can be said.
  }
}

}  // namespace

void TakeReadySetting() {
  if (gTaken) return;
  gTaken = true;
  const char* setting = std::getenv("TOOLBOX_READY_FD");
  if (setting == nullptr || *setting == '\0') return;
  std::string value = setting;
  unsetenv("TOOLBOX_READY_FD");
  char* end = nullptr;
  errno = 0;
  long fd = std::strtol(value.c_str(), &end, 10);
  int flags = -1;
  if (errno == 0 && end != value.c_str() && *end == '\0' && fd >= 0 && fd <= 65535)
    flags = fcntl(static_cast<int>(fd), F_GETFD);
  if (flags < 0) {
    Say("TOOLBOX_READY_FD \"" + value + "\" is not an open descriptor; readiness is not reported");
    return;
  }
  gReadyFd = static_cast<int>(fd);
  fcntl(gReadyFd, F_SETFD, flags | FD_CLOEXEC);
}

void ReportWaitingForInput() {
  TakeReadySetting();
  if (gReadyFd < 0) return;
  static const char kLine[] = "ready\n";
  // A reader that has gone must not end the program: SIGPIPE is held back
  // for the write, and the signal it raised is taken away again.
  sigset_t pipeSignal, before;
  sigemptyset(&pipeSignal);
  sigaddset(&pipeSignal, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipeSignal, &before);
  // One short write: a reader never sees half a line.
  ssize_t written;
  while ((written = write(gReadyFd, kLine, sizeof kLine - 1)) < 0 && errno == EINTR) {
  }
  if (written < 0 && errno == EPIPE) {
    struct timespec now = {0, 0};
    sigtimedwait(&pipeSignal, nullptr, &now);
    gReadyFd = -1;
  }
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
}
