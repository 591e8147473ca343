// A /tmp of the benchmark's own: the hand-off writes /tmp/KestrelInstaller,
// which on this machine may belong to a real installer run or to someone
// else's tests. The process moves into a mount namespace of its own (with a
// user namespace when it is not root) and mounts an empty tmpfs on /tmp, so
// that nothing it does there is seen outside, nor anything outside by it.
#pragma once

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace bench {

inline bool WriteText(const char* path, const std::string& text) {
  int file = open(path, O_WRONLY | O_CLOEXEC);
  if (file < 0) return false;
  bool written = write(file, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  return close(file) == 0 && written;
}

// False, with the reason on standard error, when no private /tmp could be had.
inline bool EnterPrivateTmp() {
  uid_t uid = getuid();
  gid_t gid = getgid();
  if (unshare(CLONE_NEWNS) != 0) {
    if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0 || !WriteText("/proc/self/setgroups", "deny") ||
        !WriteText("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
        !WriteText("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1")) {
      std::fprintf(stderr, "no mount namespace of its own: %s\n", std::strerror(errno));
      return false;
    }
  }
  if (mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
      mount("tmpfs", "/tmp", "tmpfs", MS_NOSUID | MS_NODEV, "mode=1777") != 0) {
    std::fprintf(stderr, "no /tmp of its own: %s\n", std::strerror(errno));
    return false;
  }
  return true;
}

}  // namespace bench
