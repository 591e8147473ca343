// Snapshots of files as a read saw them, and telling whether a file is still
// the one that was read.
#include "FileSnapshot.h"

#include <time.h>

namespace {

bool Before(const struct timespec& a, const struct timespec& b) {
  return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

bool Same(const struct timespec& a, const struct timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

}  // namespace

CheckedRead ReadCheckedFileNoting(const char* path, size_t maxBytes, std::string& bytes,
                                  FileSnapshot* seen) {
  *seen = FileSnapshot{};
  // File times come from the kernel's coarse clock: a time stamped in this
  // tick or later may be stamped again by a change that follows the read.
  struct timespec now {};
  bool clock = clock_gettime(CLOCK_REALTIME_COARSE, &now) == 0;
  struct stat status;
  CheckedRead result = ReadCheckedFileSeen(path, maxBytes, bytes, &status);
  if (result != CheckedRead::kRead) return result;
  seen->device = status.st_dev;
  seen->inode = status.st_ino;
  seen->size = status.st_size;
  seen->modified = status.st_mtim;
  seen->changed = status.st_ctim;
  seen->settled = clock && Before(status.st_ctim, now) && Before(status.st_mtim, now);
  return result;
}

bool FileStillAsSeen(const char* path, const FileSnapshot& seen) {
  if (!seen.settled) return false;
  struct stat status;
  if (stat(path, &status) != 0 || !S_ISREG(status.st_mode)) return false;
  return status.st_dev == seen.device && status.st_ino == seen.inode &&
         status.st_size == seen.size && Same(status.st_mtim, seen.modified) &&
         Same(status.st_ctim, seen.changed);
}
