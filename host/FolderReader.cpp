// Reading a folder's entries from its descriptor.
#include "FolderReader.h"

#include <sys/types.h>

#include <cerrno>

// Hands out one entry at a time from mBuffer and calls getdents64 again only when mAt has reached
// mSize. The returned entry points into that buffer, so a later refill overwrites it. After the
// end or a failure, further calls return null without another read.
const struct dirent64* host::FolderReader::Next() {
  for (;;) {
    if (mAt >= mSize) {
      if (mEnd || mFailed) return nullptr;
      ssize_t got = getdents64(mFd, mBuffer, sizeof mBuffer);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) {
        mEnd = got == 0;
        mFailed = got < 0;
        return nullptr;
      }
      mSize = static_cast<size_t>(got);
      mAt = 0;
    }
    const auto* entry = reinterpret_cast<const struct dirent64*>(mBuffer + mAt);
    if (entry->d_reclen == 0 || entry->d_reclen > mSize - mAt) {
      mFailed = true;  // not what the kernel writes: read no further
      return nullptr;
    }
    mAt += entry->d_reclen;
    const char* name = entry->d_name;
    if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
    return entry;
  }
}
