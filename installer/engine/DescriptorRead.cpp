// Reads through descriptors, and opening below a folder without links.
#include "DescriptorRead.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "PayloadPath.h"

int ReadOpenFile(int fd, size_t maxBytes, std::string* bytes) {
  bytes->clear();
  char buffer[65536];
  for (off_t offset = 0;;) {
    // pread leaves the descriptor's own position alone, so the same file can be read from its
    // start again.
    ssize_t got = pread(fd, buffer, sizeof buffer, offset);
    if (got < 0 && errno == EINTR) continue;
    // On an error bytes keeps what was read so far; it is the whole file only when the answer is
    // 0.
    if (got < 0) return errno;
    if (got == 0) return 0;
    // The file may grow while it is read: never past the bound.
    if (bytes->size() + static_cast<size_t>(got) > maxBytes) return EFBIG;
    bytes->append(buffer, static_cast<size_t>(got));
    offset += got;
  }
}

int OpenBeneath(int dir, std::string_view path, int flags) {
  std::vector<std::string_view> parts = SplitText(path, '/');
  int at = dir;
  int fd = -1;
  for (size_t i = 0; i < parts.size(); ++i) {
    std::string name(parts[i]);
    bool last = i + 1 == parts.size();
    // O_NOFOLLOW does not stop "..", so such names are refused here.
    if (name.empty() || name == "." || name == "..") {
      fd = -1;
      errno = EINVAL;
    } else {
      fd = openat(at, name.c_str(), (last ? flags : O_PATH | O_DIRECTORY) | O_NOFOLLOW | O_CLOEXEC);
    }
    int error = errno;
    // Closes each folder on the way once its child has been tried, but not the caller's dir: for
    // "a/b/c", a is closed after b is opened and b after c.
    if (at != dir) close(at);
    if (fd < 0) {
      errno = error;
      return -1;
    }
    at = fd;
  }
  return fd;
}
