// The engine's plain file operations, all relative to open folders and none
// following a symbolic link in the last component of a name.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <vector>

// Reads the regular file `name` in the folder `dir` (or AT_FDCWD) into
// bytes, opened non-blocking without following a link; refused when it is
// no regular file, has more than maxLinks names, or holds more than maxBytes.
// Answers 0 or an errno value (EFBIG when too large, EMLINK for the links,
// EINVAL for anything that is not a regular file). `owner`, when given, is
// set to the file's owner once it is open.
int ReadRegularFile(int dir, const std::string& name, size_t maxBytes, std::string* bytes,
                    nlink_t maxLinks = ~nlink_t{0}, uid_t* owner = nullptr);

// Writes bytes to `name` in `dir` through a temporary name and a rename,
// after flushing them to disk: the file is either whole or not there. One
// that need not be durable yet is not flushed: its caller flushes it (and
// the folder) before anything depends on it. Answers 0 or an errno value.
int WriteFileAtomically(int dir, const std::string& name, const std::string& bytes, mode_t mode,
                        bool durable = true);

struct open_how;
// openat2(2), `how` as it takes it. Where a ".." of the name was resolved
// while something was renamed elsewhere on the system, the kernel cannot
// tell whether the name left the folder and answers EAGAIN, asking its
// caller to look again: so it does, a bounded number of times. -1 with
// errno set (ENOSYS where the kernel has no openat2).
int Openat2(int dir, const char* path, const open_how& how);

// Opens `path` beneath the folder open at `root` ("" for the folder
// itself), never above it and never through a symbolic link, the last
// component included; `flags` as openat's. -1 with errno set (ELOOP for a
// link on the way, EXDEV for a way out).
int OpenBeneath(int root, const std::string& path, int flags);

// A file or folder to flush: `path` beneath the folder open at `root` (""
// for the folder itself).
struct FlushPlace {
  int root;
  std::string path;
};

// Flushes to the disk each of `places`, several at once: a file's data and
// size (each file's writing was started as it was written, so the disk
// takes them side by side), a folder's entries. Answers 0 or an errno
// value, `failed` naming the path of the first that failed.
int Flush(const std::vector<FlushPlace>& places, std::string* failed);
// The same for `paths` beneath `root`.
int FlushBeneath(int root, const std::vector<std::string>& paths, std::string* failed);

// Gives the file or folder open at `fd` (a place, O_PATH, will do) the
// mode; 0 or an errno value.
int ChangePlaceMode(int fd, mode_t mode);

// The user name of a user ID, or the number when it has none.
std::string OwnerName(uid_t uid);

// The system's text for an errno value.
std::string ErrorText(int error);
