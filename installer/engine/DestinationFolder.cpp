// Opening the destination component by component, and its owners.
#include "DestinationFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>
#include <vector>

#include "FileAccess.h"
#include "Package.h"
#include "PayloadPath.h"
#include "TrustedOwner.h"

namespace {

// The name of the open file `fd` in /proc: a path that leads to that very
// file, whatever became of the names that led to it.
std::string DescriptorPath(int fd) {
  return "/proc/self/fd/" + std::to_string(fd);
}

// The folder open at fd, shown as `shown`: one nobody else may change.
bool CheckFolder(int fd, const std::string& shown, InstallResult* result) {
  struct stat status;
  if (fstat(fd, &status) != 0) {
    return RefuseWithError(result, InstallStatus::kWriteFailed, shown, errno);
  }
  if (!IsTrustedOwner(status.st_uid)) {
    return Refuse(result, InstallStatus::kDestinationUntrusted, shown,
                  "it belongs to " + OwnerName(status.st_uid));
  }
  if (OthersMayWrite(status) && (status.st_mode & S_ISVTX) == 0) {
    return Refuse(result, InstallStatus::kDestinationUntrusted, shown,
                  "others may write to it (it belongs to " + OwnerName(status.st_uid) + ")");
  }
  return true;
}

// Opens the folder `name` in `parent`, shown as `shown`, not through a link,
// as a place only (which needs no right to read it); -1 with the result set
// when it cannot be.
int OpenChild(int parent, const std::string& name, const std::string& shown,
              const Destination& destination, InstallResult* result) {
  int fd = openat(parent, name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd >= 0) return fd;
  int error = errno;
  struct stat status;
  bool seen = fstatat(parent, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0;
  bool isGame = shown == destination.path;
  if (!seen && errno == ENOENT) {
    Refuse(result, InstallStatus::kDestinationMissing, destination.path, "");
  } else if (seen && S_ISLNK(status.st_mode)) {
    Refuse(result,
           isGame ? InstallStatus::kDestinationIsLink : InstallStatus::kDestinationPathHasLink,
           shown, "");
  } else if (seen && !S_ISDIR(status.st_mode)) {
    if (isGame) {
      Refuse(result, InstallStatus::kDestinationWrongApp, shown, "it is no folder");
    } else {
      Refuse(result, InstallStatus::kDestinationMissing, destination.path, "");
    }
  } else if (error == EACCES) {
    Refuse(result, InstallStatus::kDestinationNotWritable, shown,
           seen ? OwnerName(status.st_uid) : "?");
  } else {
    RefuseWithError(result, InstallStatus::kWriteFailed, shown, error);
  }
  return -1;
}

// The folder open as a place at `place` (which this closes), opened to be
// read and changed; -1 with the result set when it cannot be.
int OpenToChange(int place, const std::string& shown, InstallResult* result) {
  int fd = openat(place, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  int error = errno;
  struct stat status;
  if (fd < 0 && error == EACCES && fstat(place, &status) == 0) {
    Refuse(result, InstallStatus::kDestinationNotWritable, shown, OwnerName(status.st_uid));
  } else if (fd < 0) {
    RefuseWithError(result, InstallStatus::kWriteFailed, shown, error);
  }
  close(place);
  return fd;
}

}  // namespace

DestinationFolders::~DestinationFolders() {
  if (game >= 0) close(game);
  if (folder >= 0) close(folder);
}

bool OpenDestination(Destination* destination, DestinationFolders* folders, InstallResult* result) {
  int fd = open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return RefuseWithError(result, InstallStatus::kWriteFailed, "/", errno);
  bool ok = CheckFolder(fd, "/", result);
  std::string shown;
  std::string inner = destination->folder == "/" ? "" : destination->folder.substr(1);
  std::vector<std::string_view> names;
  if (!inner.empty()) names = SplitText(inner, '/');
  for (size_t i = 0; ok && i < names.size(); ++i) {
    shown += "/" + std::string(names[i]);
    int next = OpenChild(fd, std::string(names[i]), shown, *destination, result);
    close(fd);
    fd = next;
    ok = fd >= 0 && CheckFolder(fd, shown, result);
  }
  if (!ok) {
    if (fd >= 0) close(fd);
    return false;
  }
  int game = OpenChild(fd, destination->name, destination->path, *destination, result);
  if (game < 0 || !CheckFolder(game, destination->path, result)) {
    if (game >= 0) close(game);
    close(fd);
    return false;
  }
  folders->folder = OpenToChange(fd, destination->folder, result);
  if (folders->folder < 0) {
    close(game);
    return false;
  }
  folders->game = OpenToChange(game, destination->path, result);
  if (folders->game < 0) return false;
  FollowDestination(folders->folder, destination, result);
  return true;
}

void FollowDestination(int folder, Destination* destination, InstallResult* result) {
  char target[4097];
  ssize_t length = readlink(DescriptorPath(folder).c_str(), target, sizeof target - 1);
  if (length <= 0 || target[0] != '/') return;
  std::string now(target, static_cast<size_t>(length));
  // A folder that was removed meanwhile is named as it was.
  if (now.size() > 10 && now.compare(now.size() - 10, 10, " (deleted)") == 0) return;
  destination->folder = now;
  destination->path = (now == "/" ? std::string() : now) + "/" + destination->name;
  result->destination = destination->path;
}

CFBundleRef CreateBundleAtDescriptor(int fd) {
  return CreateBundleAtPath(DescriptorPath(fd));
}
