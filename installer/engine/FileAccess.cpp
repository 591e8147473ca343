// Reading and writing small files relative to open folders.
#include "FileAccess.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <system_error>
#include <thread>
#include <vector>

// Reads and replaces small files, opens paths beneath a folder, flushes many places at once, and
// turns user IDs and errors into text. Reading, writing, flushing and mode changes answer 0 or an
// errno value; the functions that open answer a descriptor, or -1 with errno set. OpenBeneath
// tries Openat2 and otherwise walks the path folder by folder. Flush opens each place through
// OpenBeneath, and FlushBeneath only builds its list.
int ReadRegularFile(int dir, const std::string& name, size_t maxBytes, std::string* bytes,
                    nlink_t maxLinks, uid_t* owner) {
  // Without O_NONBLOCK, opening a FIFO that has no writer would hang before fstat could refuse it.
  // The checks then look at the open descriptor, so what was checked is what is read.
  int fd = openat(dir, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return errno == ELOOP ? EINVAL : errno;
  struct stat status;
  int error = 0;
  bool seen = fstat(fd, &status) == 0;
  if (seen && owner != nullptr) *owner = status.st_uid;
  if (!seen) {
    error = errno;
  } else if (!S_ISREG(status.st_mode)) {
    error = EINVAL;
  } else if (status.st_nlink > maxLinks) {
    error = EMLINK;
  } else if (static_cast<uint64_t>(status.st_size) > maxBytes) {
    error = EFBIG;
  }
  if (error == 0) {
    bytes->clear();
    char buffer[65536];
    for (;;) {
      ssize_t got = read(fd, buffer, sizeof buffer);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) {
        error = errno;
        break;
      }
      if (got == 0) break;
      // The file may grow while it is read: never past the bound.
      if (bytes->size() + static_cast<size_t>(got) > maxBytes) {
        error = EFBIG;
        break;
      }
      bytes->append(buffer, static_cast<size_t>(got));
    }
  }
  close(fd);
  return error;
}

int WriteFileAtomically(int dir, const std::string& name, const std::string& bytes, mode_t mode,
                        bool durable) {
  std::string temporary = "." + name + ".part";
  // A temporary file left by an interrupted run would make the O_EXCL open below fail with EEXIST.
  unlinkat(dir, temporary.c_str(), 0);
  int fd =
      openat(dir, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
  if (fd < 0) return errno;
  int error = 0;
  size_t done = 0;
  while (done < bytes.size() && error == 0) {
    ssize_t wrote = write(fd, bytes.data() + done, bytes.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote < 0) error = errno;
    if (wrote > 0) done += static_cast<size_t>(wrote);
  }
  // The umask cuts the mode given to openat, so it is set again in full: 0666 under a umask of 022
  // would otherwise end as 0644.
  if (error == 0 && fchmod(fd, mode) != 0) error = errno;
  // The flush has to come before the rename, or a crash could leave the final name on a file whose
  // data never reached the disk.
  if (error == 0 && durable && fsync(fd) != 0) error = errno;
  if (close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && renameat(dir, temporary.c_str(), dir, name.c_str()) != 0) error = errno;
  if (error != 0) unlinkat(dir, temporary.c_str(), 0);
  return error;
}

int Openat2(int dir, const char* path, const open_how& how) {
  constexpr int kLooks = 64;
  long fd = -1;
  for (int look = 0; look < kLooks; ++look) {
    fd = syscall(SYS_openat2, dir, path, &how, sizeof how);
    if (fd >= 0 || (errno != EAGAIN && errno != EINTR)) break;
  }
  return static_cast<int>(fd);
}

int OpenBeneath(int root, const std::string& path, int flags) {
  // Shared by all threads, Flush's among them: once one call finds openat2 unusable, later calls
  // go straight to the walk.
  static std::atomic<bool> haveOpenat2(true);
  const char* name = path.empty() ? "." : path.c_str();
  if (haveOpenat2) {
    struct open_how how = {};
    how.flags = static_cast<uint64_t>(flags | O_NOFOLLOW | O_CLOEXEC);
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
    int fd = Openat2(root, name, how);
    // EPERM counts as ENOSYS does, since a system call filter may answer it for a call it does not
    // know. Any other error, such as ENOENT, is the answer for this path.
    if (fd >= 0 || (errno != ENOSYS && errno != EPERM)) return fd;
    haveOpenat2 = false;
  }
  // Without openat2: one folder at a time, none of them a link. The names
  // are the bill's or the journal's, checked: no "..", no "/" at either end.
  int folder = dup(root);
  size_t start = 0;
  // For "Contents/Info.plist" the loop opens "Contents" and leaves start at 9, so "Info.plist" is
  // opened last with the caller's flags. Each folder is closed once the next is open; the first is
  // a duplicate, so root stays open for the caller.
  for (size_t slash; folder >= 0 && (slash = path.find('/', start)) != std::string::npos;
       start = slash + 1) {
    std::string part = path.substr(start, slash - start);
    int next = openat(folder, part.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    int error = errno;
    close(folder);
    folder = next;
    // close may change errno, and the caller needs the one openat set.
    errno = error;
  }
  if (folder < 0) return -1;
  std::string last = path.empty() ? "." : path.substr(start);
  int fd = openat(folder, last.c_str(), flags | O_NOFOLLOW | O_CLOEXEC);
  int error = errno;
  close(folder);
  errno = error;
  return fd;
}

int FlushBeneath(int root, const std::vector<std::string>& paths, std::string* failed) {
  std::vector<FlushPlace> places;
  places.reserve(paths.size());
  for (const std::string& path : paths) places.push_back({root, path});
  return Flush(places, failed);
}

int Flush(const std::vector<FlushPlace>& places, std::string* failed) {
  // Flushes asked for at once are served together: the file system's
  // journal commits once for all of them, and the disk's cache is emptied
  // once, where one after the other each waits for its own.
  constexpr size_t kFlushers = 8;
  // Each thread writes only the slots of the indexes it drew from `next`, so no lock is needed;
  // they are read after the joins.
  std::vector<int> errors(places.size(), 0);
  std::atomic<size_t> next(0);
  auto flush = [&] {
    for (size_t i; (i = next++) < places.size();) {
      int fd = OpenBeneath(places[i].root, places[i].path, O_RDONLY | O_NONBLOCK);
      int error = fd < 0 ? errno : 0;
      if (fd >= 0 && fsync(fd) != 0) error = errno;
      if (fd >= 0) close(fd);
      errors[i] = error;
      // Moves the counter to the end so that no further places are drawn; flushes already under
      // way still finish.
      if (error != 0) next = places.size();
    }
  };
  std::vector<std::thread> flushers;
  // Counts from 1 because the calling thread flushes too: 3 places start 2 threads, 20 places
  // start 7.
  for (size_t n = 1; n < std::min(kFlushers, places.size()); ++n) {
    try {
      flushers.emplace_back(flush);
    } catch (const std::system_error&) {
      break;  // the ones there are do it all
    }
  }
  flush();
  for (std::thread& flusher : flushers) flusher.join();
  // Reports the failure that stands earliest in the list, not the one that happened first.
  for (size_t i = 0; i < places.size(); ++i) {
    if (errors[i] != 0) {
      *failed = places[i].path;
      return errors[i];
    }
  }
  return 0;
}

int ChangePlaceMode(int fd, mode_t mode) {
  if (fchmod(fd, mode) == 0) return 0;
  if (errno != EBADF) return errno;
  // A descriptor of a place takes no fchmod; its /proc name leads to it.
  std::string self = "/proc/self/fd/" + std::to_string(fd);
  return chmod(self.c_str(), mode) == 0 ? 0 : errno;
}

std::string OwnerName(uid_t uid) {
  std::vector<char> buffer(16384);
  struct passwd entry;
  struct passwd* found = nullptr;
  // The name found lies in `buffer`, so it is returned as a string of its own.
  if (getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
      found->pw_name != nullptr) {
    return found->pw_name;
  }
  return std::to_string(uid);
}

std::string ErrorText(int error) {
  char buffer[256];
  // This is the GNU strerror_r, which may answer a fixed string and leave buffer untouched, so its
  // return value is what counts.
  return strerror_r(error, buffer, sizeof buffer);
}
