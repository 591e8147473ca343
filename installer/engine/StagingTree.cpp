// Building the staging copy from the old one, and removing trees.
#include "StagingTree.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <set>

#include "FileAccess.h"
#include "PayloadPath.h"

namespace {

// Deeper than any game; a guard against a tree that loops through mounts.
constexpr int kMaxDepth = 128;

// Copies into the staging folder what the update neither installs nor removes. Folder lists one
// level and Item decides for each name: refuse, skip, descend through Subfolder, hard link the
// file or copy the link. Folder modes are collected in mModes and not applied here. The first
// failure is stored in mResult and ends the walk; mResult->destination must be set beforehand, as
// messages are built from it.
class Walk {
 public:
  Walk(const Package& package, const std::atomic<bool>* stop, std::vector<FolderMode>* modes,
       InstallResult* result)
      : mPackage(package), mStop(stop), mModes(modes), mResult(result) {
    for (const std::string& path : package.removed) mRemoved.insert(path);
  }

  bool Folder(int from, int to, const std::string& relative, int depth) {
    // Asked once for each folder, so a cancel takes effect when the walk enters the next one.
    if (mStop != nullptr && *mStop) {
      mResult->status = InstallStatus::kCancelled;
      return false;
    }
    if (depth > kMaxDepth) return Fail(InstallStatus::kWriteFailed, relative, "folders too deep");
    // closedir also closes the descriptor given to fdopendir. The duplicate keeps `from` open for
    // the caller and for the calls in Item.
    int listing = dup(from);
    DIR* dir = listing < 0 ? nullptr : fdopendir(listing);
    if (dir == nullptr) {
      if (listing >= 0) close(listing);
      return Fail(InstallStatus::kWriteFailed, Shown(relative), ErrorText(errno));
    }
    bool ok = true;
    while (ok) {
      // readdir returns null both at the end and on an error; a zeroed errno tells them apart.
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
  // The game's own name for what is at `relative`.
  std::string Shown(const std::string& relative) const {
    return mResult->destination + (relative.empty() ? "" : "/" + PercentEncode(relative));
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
    // Skipped after the ownership check, since the old copy still holds this folder and must be
    // emptied of it. What lies below a removed folder is never visited.
    if (mRemoved.count(relative) != 0) return true;
    // A folder where the update has a file or a link, or the other way
    // round: what the old folder (or what its link leads to) holds would be
    // lost, or written through. The update is not for this copy.
    bool folder = S_ISDIR(status.st_mode);
    // Only folder or not is compared. An old file where the update has a link passes, and is then
    // left to the payload below.
    if (installed != nullptr && folder != (installed->type == EntryType::kDirectory)) {
      return Fail(InstallStatus::kDestinationWrongApp, mResult->destination,
                  "its " + PercentEncode(relative) +
                      (folder ? " is a folder where the update has a file"
                              : " is no folder where the update has one"));
    }
    if (folder) return Subfolder(from, to, relative, name, status.st_mode & 07777, depth);
    // What the payload installs here is written new, never through a link.
    if (installed != nullptr) return true;
    if (S_ISREG(status.st_mode)) return LinkFile(from, to, relative, name, status);
    if (S_ISLNK(status.st_mode)) return CopyLink(from, to, relative, name);
    return Fail(InstallStatus::kDestinationWrongApp, mResult->destination + "/" + relative,
                "it holds a device, a pipe or a socket");
  }

  // Makes the staging folder as 0700 so that it can be filled even when its real mode forbids
  // writing; FixFolderModes sets the real one later.
  bool Subfolder(int from, int to, const std::string& relative, const std::string& name,
                 mode_t mode, int depth) {
    // The payload's writer may have made it already.
    if (mkdirat(to, name.c_str(), 0700) != 0 && errno != EEXIST) return WriteError(relative, errno);
    const BomEntry* installed = mPackage.bom.Find(relative);
    // A folder the bill lists gets the bill's mode, any other keeps its old one: 0775 in the old
    // copy and 0755 in the bill gives 0755.
    mModes->push_back({relative, installed != nullptr ? installed->mode : mode});
    int source = openat(from, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (source < 0) return WriteError(relative, errno);
    int target = openat(to, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (target < 0) {
      // Kept before close, which may change errno.
      int error = errno;
      close(source);
      return WriteError(relative, error);
    }
    // Each level holds three descriptors until it returns, this pair and the listing in Folder, so
    // kMaxDepth bounds their number as well.
    bool ok = Folder(source, target, relative, depth + 1);
    close(target);
    close(source);
    return ok;
  }

  // The new name shares its data and mode with the old game's file. Nothing may write to it in
  // place in the staging copy, or the old game changes too.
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
    // O_EXCL makes an existing file of this name an error, so nothing already in the staging
    // folder is overwritten.
    int target = openat(to, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                        status.st_mode & 0777);
    if (target < 0) {
      int error = errno;
      close(source);
      return WriteError(relative, error);
    }
    int error = 0;
    off_t offset = 0;
    // sendfile moves `offset` itself and may send less than asked. Linux sends at most 2147479552
    // bytes a call, so a 5 GiB file takes three rounds.
    while (offset < status.st_size) {
      ssize_t sent =
          sendfile(target, source, &offset, static_cast<size_t>(status.st_size - offset));
      if (sent < 0 && errno == EINTR) continue;
      if (sent < 0) error = errno;
      if (sent <= 0) break;
    }
    // The umask may have cut the mode given to openat: 0664 under 022 was made as 0644, and this
    // restores 0664.
    if (error == 0 && fchmod(target, status.st_mode & 0777) != 0) error = errno;
    close(source);
    // close may be the first to report a failed write. The target is closed in any case, but an
    // earlier error is kept.
    if (close(target) != 0 && error == 0) error = errno;
    return error == 0 || WriteError(relative, error);
  }

  // Copies the link's text unchanged, without looking at where it leads, so a relative target now
  // reads from the staging folder.
  bool CopyLink(int from, int to, const std::string& relative, const std::string& name) {
    char target[4097];
    ssize_t length = readlinkat(from, name.c_str(), target, sizeof target - 1);
    if (length < 0) return WriteError(relative, errno);
    // readlinkat writes no closing null; the buffer's last byte is held back for it.
    target[length] = '\0';
    if (symlinkat(target, to, name.c_str()) != 0) return WriteError(relative, errno);
    return true;
  }

  bool WriteError(const std::string& relative, int error) {
    // A full disk or an exhausted quota concerns the whole copy, so the game is named as the
    // subject and not the single file.
    if (error == ENOSPC || error == EDQUOT) {
      return Fail(InstallStatus::kDiskFull, mResult->destination, ErrorText(error));
    }
    return Fail(InstallStatus::kWriteFailed, Shown(relative), ErrorText(error));
  }

  const Package& mPackage;
  const std::atomic<bool>* mStop;
  std::vector<FolderMode>* mModes;
  InstallResult* mResult;
  std::set<std::string> mRemoved;
};

}  // namespace

bool LinkUnchanged(int game, int staging, const Package& package, const std::atomic<bool>* stop,
                   std::vector<FolderMode>* modes, InstallResult* result) {
  struct stat root;
  if (fstat(game, &root) != 0) {
    result->status = InstallStatus::kWriteFailed;
    result->subject = result->destination;
    result->detail = ErrorText(errno);
    return false;
  }
  // The walk records the folders below the root; the root's own mode is added here under the empty
  // path.
  modes->push_back({"", root.st_mode & 07777});
  return Walk(package, stop, modes, result).Folder(game, staging, "", 0);
}

bool FixFolderModes(int staging, const std::vector<FolderMode>& modes, InstallResult* result) {
  // A folder that loses its search bit closes what lies below: the deepest go first.
  std::vector<FolderMode> order = modes;
  // The root counts 0, "Contents" 1 and "Contents/MacOS" 2, so the root is changed last.
  auto depth = [](const FolderMode& mode) {
    return mode.path.empty() ? 0 : 1 + std::count(mode.path.begin(), mode.path.end(), '/');
  };
  std::stable_sort(order.begin(), order.end(),
                   [&](const FolderMode& a, const FolderMode& b) { return depth(a) > depth(b); });
  for (auto mode = order.begin(); mode != order.end(); ++mode) {
    // openat fails on an empty path, so the root is reached through a duplicate, which can be
    // closed like the others.
    int folder = mode->path.empty() ? dup(staging)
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

// Opens the folder `name` in `folder` to be emptied, making it writable
// first when it is the user's and is not; -1 with errno set otherwise.
int OpenToEmpty(int folder, const std::string& name) {
  int inner = openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  struct stat status;
  if (inner < 0 && errno == EACCES &&
      fstatat(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0) {
    // Keeps the other bits and adds read, write and search for the owner: 0055 becomes 0755. The
    // second open then decides whether it helped.
    fchmodat(folder, name.c_str(), (status.st_mode & 07777) | S_IRWXU, 0);
    inner = openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  }
  // A folder of mode 0555 opens well enough, but removing names from it needs write and search
  // rights. A failing fchmod is not reported here; it shows as an error when the first name is
  // removed.
  if (inner >= 0 && faccessat(inner, ".", W_OK | X_OK, AT_EACCESS) != 0 &&
      fstat(inner, &status) == 0) {
    fchmod(inner, (status.st_mode & 07777) | S_IRWXU);
  }
  return inner;
}

// Empties the folder but leaves the folder itself to the caller. Answers 0 or an errno value and
// stops at the first error; beyond kMaxDepth it answers ELOOP.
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
      // Still 0 when the listing has simply ended, so this covers both the end and a failed read.
      error = errno;
      break;
    }
    std::string name = item->d_name;
    if (name == "." || name == "..") continue;
    bool isFolder = item->d_type == DT_DIR;
    // Some file systems give no type in the listing, so it is looked up, without following a link.
    if (item->d_type == DT_UNKNOWN) {
      struct stat status;
      if (fstatat(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno != ENOENT) error = errno;
        continue;
      }
      isFolder = S_ISDIR(status.st_mode);
    }
    if (!isFolder) {
      // A link is removed itself, never what it points to. A file that LinkFile linked into the
      // staging copy lives on under its other name. One already gone is no error.
      if (unlinkat(folder, name.c_str(), 0) != 0 && errno != ENOENT) error = errno;
      continue;
    }
    int inner = OpenToEmpty(folder, name);
    if (inner < 0) {
      error = errno;
      break;
    }
    error = RemoveContents(inner, depth + 1);
    close(inner);
    // rmdir works on empty folders only, so this waits until the contents are gone without an
    // error.
    if (error == 0 && unlinkat(folder, name.c_str(), AT_REMOVEDIR) != 0) error = errno;
  }
  closedir(dir);
  return error;
}

}  // namespace

// Removes a file, a link or a whole folder, and answers 0 or an errno value. A name that does not
// exist counts as removed, so a call can be repeated after an interrupted one.
int RemoveTree(int folder, const std::string& name) {
  struct stat status;
  if (fstatat(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
    return errno == ENOENT ? 0 : errno;
  }
  if (!S_ISDIR(status.st_mode)) {
    return unlinkat(folder, name.c_str(), 0) == 0 || errno == ENOENT ? 0 : errno;
  }
  int inner = OpenToEmpty(folder, name);
  if (inner < 0) return errno;
  int error = RemoveContents(inner, 0);
  close(inner);
  if (error == 0 && unlinkat(folder, name.c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT) {
    error = errno;
  }
  return error;
}
