// Tests that use the real hand-off directory hold this lock while they run,
// so that two test runs on one machine (a normal and a sanitizer build, say)
// never meet in /tmp/KestrelInstaller. Within one ctest run the areas'
// RESOURCE_LOCK already keeps them apart.
#pragma once

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace support {

class HandOffLock {
 public:
  HandOffLock() {
    mFile = open("/tmp/.kestrel-installer-tests.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (mFile >= 0) flock(mFile, LOCK_EX);
  }
  ~HandOffLock() {
    if (mFile >= 0) close(mFile);
  }
  HandOffLock(const HandOffLock&) = delete;
  HandOffLock& operator=(const HandOffLock&) = delete;

 private:
  int mFile = -1;
};

}  // namespace support
