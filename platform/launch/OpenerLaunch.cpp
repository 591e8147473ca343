// Waiting for an opener command, and what a program it starts tells it.
#include "launch/OpenerLaunch.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "launch/InheritedPipe.h"

void TellOpenerLaunched() {
  int fd = TakeInheritedPipe(kLaunchedSetting);
  if (fd < 0) return;
  // The opening program may be gone, or have stopped listening once its
  // opener ended (this program started later, by what the opener started):
  // the word is then lost, never this program with it, nor waited for.
  struct sigaction ignore = {};
  struct sigaction previous = {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, &previous);
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
  char launched = '1';
  while (write(fd, &launched, 1) < 0 && errno == EINTR) {
  }
  sigaction(SIGPIPE, &previous, nullptr);
  close(fd);
}

OpenerOutcome WaitForOpener(pid_t pid, int launched, int* status) {
  // The C library's own declaration of pidfd_open is not usable from C++.
  int opener = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  OpenerOutcome outcome = OpenerOutcome::kUnknown;
  while (opener >= 0 && outcome == OpenerOutcome::kUnknown) {
    // Once every holder of the write end has closed it, only the opener's
    // end is left to wait for.
    struct pollfd wanted[2] = {{opener, POLLIN, 0}, {launched, POLLIN, 0}};
    if (poll(wanted, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (wanted[1].revents != 0) {
      char byte;
      ssize_t got = read(launched, &byte, 1);
      if (got > 0) {
        outcome = OpenerOutcome::kLaunched;
      } else if (got == 0 || errno != EINTR) {
        close(launched);
        launched = -1;
      }
    }
    if (outcome == OpenerOutcome::kUnknown && wanted[0].revents != 0) {
      pid_t ended;
      while ((ended = waitpid(pid, status, 0)) < 0 && errno == EINTR) {
      }
      if (ended != pid) break;
      outcome = OpenerOutcome::kEnded;
    }
  }
  if (opener >= 0) close(opener);
  if (launched >= 0) close(launched);
  return outcome;
}
