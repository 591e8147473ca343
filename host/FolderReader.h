// A folder's entries read straight from its descriptor (getdents64), without
// the C library's DIR, whose own opening of a descriptor costs system calls of
// its own (a duplicate, an fstat, two fcntl) at every folder a lister reads.
#pragma once

#include <dirent.h>

#include <cstddef>

namespace host {

class FolderReader {
 public:
  // Reads the folder open at fd, which stays the caller's.
  explicit FolderReader(int fd) : mFd(fd) {}
  FolderReader(const FolderReader&) = delete;
  FolderReader& operator=(const FolderReader&) = delete;

  // The next entry, "." and ".." left out; null at the end of the folder or
  // when it cannot be read further (Failed then says so).
  const struct dirent64* Next();
  bool Failed() const { return mFailed; }

 private:
  int mFd;
  size_t mSize = 0;
  size_t mAt = 0;
  bool mEnd = false;
  bool mFailed = false;
  alignas(struct dirent64) char mBuffer[32768];
};

}  // namespace host
