// The pipes Launch Services hands to the programs it starts.
#include "launch/InheritedPipe.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

bool MakeInheritedPipe(bool programWrites, int* keep, int* give) {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) return false;
  int kept = programWrites ? ends[0] : ends[1];
  int given = programWrites ? ends[1] : ends[0];
  // The duplicate is numbered 3 or higher and, unlike the original made with O_CLOEXEC, stays open
  // across exec. The caller must close its own copy after the start, or a reader here never sees
  // end of file.
  int inherited = fcntl(given, F_DUPFD, 3);
  close(given);
  if (inherited < 0) {
    close(kept);
    return false;
  }
  *keep = kept;
  *give = inherited;
  return true;
}

int TakeInheritedPipe(const char* setting) {
  const char* value = std::getenv(setting);
  if (value == nullptr) return -1;
  char* end = nullptr;
  long fd = std::strtol(value, &end, 10);
  unsetenv(setting);
  struct stat status;
  // Text such as "7x", a standard descriptor, or a number that is no open pipe is refused.
  if (end == nullptr || *end != '\0' || fd < 3 || fd > 65535 ||
      fstat(static_cast<int>(fd), &status) != 0 || !S_ISFIFO(status.st_mode))
    return -1;
  fcntl(static_cast<int>(fd), F_SETFD, FD_CLOEXEC);
  return static_cast<int>(fd);
}
