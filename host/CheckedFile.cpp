// The checked reader: open non-blocking, fstat, a bounded read loop.
#include "CheckedFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>

namespace {

// Reads what fstat says the file holds; a file that says 0 (those of /proc)
// is read to its end in growing steps, or to one byte past maxBytes, which
// tells one that is too large from one that is exactly at the bound.
CheckedRead ReadOpened(int fd, size_t maxBytes, bool prefixOnly, std::string& bytes,
                       struct stat& info) {
  if (fstat(fd, &info) != 0) return CheckedRead::kFailed;
  if (!S_ISREG(info.st_mode)) return CheckedRead::kNotRegular;
  size_t known = info.st_size > 0 ? static_cast<size_t>(info.st_size) : 0;
  if (!prefixOnly && known > maxBytes) return CheckedRead::kTooLarge;
  size_t limit =
      known > 0 ? (known < maxBytes ? known : maxBytes) : (prefixOnly ? maxBytes : maxBytes + 1);
  try {
    bytes.resize(known > 0 ? limit : (limit < 4096 ? limit : 4096));
    size_t done = 0;
    while (done < limit) {
      if (done == bytes.size()) bytes.resize(bytes.size() * 2 < limit ? bytes.size() * 2 : limit);
      ssize_t got = read(fd, bytes.data() + done, bytes.size() - done);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) {
        bytes.clear();
        return CheckedRead::kFailed;
      }
      if (got == 0) break;  // the end, or a file that shrank while it was read
      done += static_cast<size_t>(got);
    }
    bytes.resize(done);
  } catch (const std::bad_alloc&) {
    bytes.clear();
    errno = ENOMEM;
    return CheckedRead::kFailed;
  }
  if (bytes.size() > maxBytes) {
    bytes.clear();
    return CheckedRead::kTooLarge;
  }
  return CheckedRead::kRead;
}

CheckedRead Read(int folder, const char* name, size_t maxBytes, bool prefixOnly, std::string& bytes,
                 struct stat* seen = nullptr) {
  bytes.clear();
  if (name == nullptr) {
    errno = EINVAL;
    return CheckedRead::kNotOpened;
  }
  int fd = openat(folder, name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return CheckedRead::kNotOpened;
  struct stat info;
  CheckedRead result = ReadOpened(fd, maxBytes, prefixOnly, bytes, info);
  if (seen != nullptr) *seen = info;
  int saved = errno;
  close(fd);
  errno = saved;
  return result;
}

}  // namespace

CheckedRead ReadCheckedFile(const char* path, size_t maxBytes, std::string& bytes) {
  return Read(AT_FDCWD, path, maxBytes, false, bytes);
}

CheckedRead ReadCheckedFileAt(int folder, const char* name, size_t maxBytes, std::string& bytes) {
  return Read(folder, name, maxBytes, false, bytes);
}

CheckedRead ReadCheckedPrefixAt(int folder, const char* name, size_t maxBytes, std::string& bytes) {
  return Read(folder, name, maxBytes, true, bytes);
}

CheckedRead ReadCheckedFileSeen(const char* path, size_t maxBytes, std::string& bytes,
                                struct stat* status) {
  return Read(AT_FDCWD, path, maxBytes, false, bytes, status);
}
