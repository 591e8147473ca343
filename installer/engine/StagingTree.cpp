// Building the staging copy from the old one, and removing trees.
#include "StagingTree.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <set>

#include "FileAccess.h"
#include "PayloadPath.h"

namespace {

// Deeper than any game; a guard against a tree that loops through mounts.
constexpr int kMaxDepth = 128;

class Walk {
 public:
  Walk(const Package& package, InstallObserver* observer, std::vector<FolderMode>* modes,
       InstallResult* result)
      : mPackage(package), mObserver(observer), mModes(modes), mResult(result) {
    for (const std::string& path : package.removed) mRemoved.insert(path);
  }

  bool Folder(int from, int to, const std::string& relative, int depth) {
    if (mObserver != nullptr && mObserver->CancelRequested()) {
      mResult->status = InstallStatus::kCancelled;
      return false;
    }
    if (depth > kMaxDepth) return Fail(InstallStatus::kWriteFailed, relative, "folders too deep");
    int listing = dup(from);
    DIR* dir = listing < 0 ? nullptr : fdopendir(listing);
    if (dir == nullptr) {
      if (listing >= 0) close(listing);
      return Fail(InstallStatus::kWriteFailed, Shown(relative), ErrorText(errno));
    }
    bool ok = true;
    while (ok) {
      errno = 0;
      struct dirent* item = readdir(dir);
      if (item == nullptr) {
        if (errno != 0) ok = Fail(InstallStatus::kWriteFailed, Shown(relative), ErrorText(errno));
        break;
      }
      std::string name = item->d_name;
      if (name == "." || name == "..") continue;
      ok = Item(from, to, relative.empty() ? name : relative + "/" + name, name, depth);
    }
    closedir(dir);
    return ok;
  }

 private:
  std::string Shown(const std::string& relative) const {
    return relative.empty() ? std::string(".") : PercentEncode(relative);
  }

  bool Fail(InstallStatus status, const std::string& subject, const std::string& detail) {
    mResult->status = status;
    mResult->subject = subject;
    mResult->detail = detail;
    return false;
  }

  bool Item(int from, int to, const std::string& relative, const std::string& name, int depth) {
    const BomEntry* installed = mPackage.bom.Find(relative);
    struct stat status;
    if (fstatat(from, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
      return Fail(InstallStatus::kWriteFailed, Shown(relative), ErrorText(errno));
    }
    // Each old folder must be one the old copy can be emptied of later.
    if (S_ISDIR(status.st_mode) && status.st_uid != geteuid() &&
        faccessat(from, name.c_str(), W_OK | X_OK, AT_EACCESS) != 0) {
      return Fail(InstallStatus::kDestinationNotWritable, mResult->destination + "/" + relative,
                  OwnerName(status.st_uid));
    }
    if (mRemoved.count(relative) != 0) return true;
    if (S_ISDIR(status.st_mode)) {
      // A file or link of the payload in a folder's place: the folder goes.
      if (installed != nullptr && installed->type != EntryType::kDirectory) return true;
      return Subfolder(from, to, relative, name, status.st_mode & 07777, depth);
    }
    // What the payload installs here is written new, never through a link.
    if (installed != nullptr) return true;
    if (S_ISREG(status.st_mode)) return LinkFile(from, to, relative, name, status);
    if (S_ISLNK(status.st_mode)) return CopyLink(from, to, relative, name);
    return Fail(InstallStatus::kDestinationWrongApp, mResult->destination + "/" + relative,
                "it holds a device, a pipe or a socket");
  }

  bool Subfolder(int from, int to, const std::string& relative, const std::string& name,
                 mode_t mode, int depth) {
    if (mkdirat(to, name.c_str(), 0700) != 0) return WriteError(relative, errno);
    const BomEntry* installed = mPackage.bom.Find(relative);
    mModes->push_back({relative, installed != nullptr ? installed->mode : mode});
    int source = openat(from, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (source < 0) return WriteError(relative, errno);
    int target = openat(to, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (target < 0) {
      int error = errno;
      close(source);
      return WriteError(relative, error);
    }
    bool ok = Folder(source, target, relative, depth + 1);
    close(target);
    close(source);
    return ok;
  }

  bool LinkFile(int from, int to, const std::string& relative, const std::string& name,
                const struct stat& status) {
    if (linkat(from, name.c_str(), to, name.c_str(), 0) == 0) return true;
    int error = errno;
    // Protected hard links (another owner's file) or a full link count:
    // this one file is copied instead.
    if (error != EPERM && error != EMLINK && error != EACCES) return WriteError(relative, error);
    return CopyFile(from, to, relative, name, status);
  }

  bool CopyFile(int from, int to, const std::string& relative, const std::string& name,
                const struct stat& status) {
    int source = openat(from, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (source < 0) return WriteError(relative, errno);
    int target = openat(to, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                        status.st_mode & 0777);
    if (target < 0) {
      int error = errno;
      close(source);
      return WriteError(relative, error);
    }
    int error = 0;
    off_t offset = 0;
    while (offset < status.st_size) {
      ssize_t sent = sendfile(target, source, &offset, static_cast<size_t>(status.st_size - offset));
      if (sent < 0 && errno == EINTR) continue;
      if (sent < 0) error = errno;
      if (sent <= 0) break;
    }
    if (error == 0 && fchmod(target, status.st_mode & 0777) != 0) error = errno;
    close(source);
    if (close(target) != 0 && error == 0) error = errno;
    return error == 0 || WriteError(relative, error);
  }

  bool CopyLink(int from, int to, const std::string& relative, const std::string& name) {
    char target[4097];
    ssize_t length = readlinkat(from, name.c_str(), target, sizeof target - 1);
    if (length < 0) return WriteError(relative, errno);
    target[length] = '\0';
    if (symlinkat(target, to, name.c_str()) != 0) return WriteError(relative, errno);
    return true;
  }

  bool WriteError(const std::string& relative, int error) {
    if (error == ENOSPC || error == EDQUOT) {
      return Fail(InstallStatus::kDiskFull, mResult->destination, ErrorText(error));
    }
    return Fail(InstallStatus::kWriteFailed, Shown(relative), ErrorText(error));
  }

  const Package& mPackage;
  InstallObserver* mObserver;
  std::vector<FolderMode>* mModes;
  InstallResult* mResult;
  std::set<std::string> mRemoved;
};

}  // namespace

bool LinkUnchanged(int game, int staging, const Package& package, InstallObserver* observer,
                   std::vector<FolderMode>* modes, InstallResult* result) {
  struct stat root;
  if (fstat(game, &root) != 0) {
    result->status = InstallStatus::kWriteFailed;
    result->subject = result->destination;
    result->detail = ErrorText(errno);
    return false;
  }
  modes->push_back({"", root.st_mode & 07777});
  return Walk(package, observer, modes, result).Folder(game, staging, "", 0);
}

bool FixFolderModes(int staging, const std::vector<FolderMode>& modes, InstallResult* result) {
  for (auto mode = modes.rbegin(); mode != modes.rend(); ++mode) {
    int folder = mode->path.empty()
                     ? dup(staging)
                     : openat(staging, mode->path.c_str(),
                              O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    int error = folder < 0 ? errno : 0;
    if (folder >= 0 && fchmod(folder, mode->mode) != 0) error = errno;
    if (folder >= 0) close(folder);
    if (error != 0) {
      result->status = InstallStatus::kWriteFailed;
      result->subject = PercentEncode(mode->path);
      result->detail = ErrorText(error);
      return false;
    }
  }
  return true;
}

namespace {

int RemoveContents(int folder, int depth) {
  if (depth > kMaxDepth) return ELOOP;
  int listing = dup(folder);
  DIR* dir = listing < 0 ? nullptr : fdopendir(listing);
  if (dir == nullptr) {
    int error = errno;
    if (listing >= 0) close(listing);
    return error;
  }
  int error = 0;
  while (error == 0) {
    errno = 0;
    struct dirent* item = readdir(dir);
    if (item == nullptr) {
      error = errno;
      break;
    }
    std::string name = item->d_name;
    if (name == "." || name == "..") continue;
    struct stat status;
    if (fstatat(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno != ENOENT) error = errno;
      continue;
    }
    if (!S_ISDIR(status.st_mode)) {
      if (unlinkat(folder, name.c_str(), 0) != 0 && errno != ENOENT) error = errno;
      continue;
    }
    int inner = openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (inner >= 0 && faccessat(inner, ".", W_OK | X_OK, AT_EACCESS) != 0) {
      fchmod(inner, (status.st_mode & 07777) | S_IRWXU);
    }
    if (inner < 0 && errno == EACCES) {
      fchmodat(folder, name.c_str(), (status.st_mode & 07777) | S_IRWXU, 0);
      inner = openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    }
    if (inner < 0) {
      error = errno;
      break;
    }
    error = RemoveContents(inner, depth + 1);
    close(inner);
    if (error == 0 && unlinkat(folder, name.c_str(), AT_REMOVEDIR) != 0) error = errno;
  }
  closedir(dir);
  return error;
}

}  // namespace

int RemoveTree(int folder, const std::string& name) {
  struct stat status;
  if (fstatat(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
    return errno == ENOENT ? 0 : errno;
  }
  if (!S_ISDIR(status.st_mode)) {
    return unlinkat(folder, name.c_str(), 0) == 0 || errno == ENOENT ? 0 : errno;
  }
  int inner = openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (inner < 0 && errno == EACCES) {
    fchmodat(folder, name.c_str(), (status.st_mode & 07777) | S_IRWXU, 0);
    inner = openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  }
  if (inner < 0) return errno;
  if (faccessat(inner, ".", W_OK | X_OK, AT_EACCESS) != 0) {
    fchmod(inner, (status.st_mode & 07777) | S_IRWXU);
  }
  int error = RemoveContents(inner, 0);
  close(inner);
  if (error == 0 && unlinkat(folder, name.c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT) {
    error = errno;
  }
  return error;
}
