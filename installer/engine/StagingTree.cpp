// Building the staging copy from the old one, and removing trees.
#include "StagingTree.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <set>

#include "FileAccess.h"
#include "PayloadPath.h"

namespace {

// Deeper than any game; a guard against a tree that loops through mounts.
constexpr int kMaxDepth = 128;

// Walks the old copy depth first: Folder lists, Item judges each entry, and Subfolder goes back
// into Folder one level deeper, so the first false ends the whole walk. With `modes` the walk also
// fills the staging folder. Without it `to` is -1 and goes unused, because Item and Subfolder turn
// back before the calls that make something. The checks on owner and kind come before that fork,
// so both uses apply them alike. `result->destination` must be set beforehand, since failures are
// named by it.
class Walk {
 public:
  // Without `modes`, the game is only checked: nothing is made.
  Walk(const Package& package, const std::atomic<bool>* stop, std::vector<FolderMode>* modes,
       InstallResult* result)
      : mPackage(package), mStop(stop), mModes(modes), mResult(result) {
    // Item looks up every entry of the game here, by its whole path relative to the root; a
    // removed folder is thereby skipped with all it holds.
    for (const std::string& path : package.removed) mRemoved.insert(path);
  }

  // The caller keeps ownership of `from` and `to`. When this answers false, the reason is already
  // in the result.
  bool Folder(int from, int to, const std::string& relative, int depth) {
    // The flag is read on entering each folder; a null `stop` means the walk cannot be cancelled.
    if (mStop != nullptr && *mStop) {
      mResult->status = InstallStatus::kCancelled;
      return false;
    }
    // The root is depth 0, so folders down to depth 128 are listed and one at 129 is refused.
    if (depth > kMaxDepth) return Fail(InstallStatus::kWriteFailed, relative, "folders too deep");
    // closedir closes the descriptor it was given, while `from` is still needed to reach the
    // entries by name; the listing therefore gets a duplicate.
    int listing = dup(from);
    DIR* dir = listing < 0 ? nullptr : fdopendir(listing);
    if (dir == nullptr) {
      int error = errno;
      if (listing >= 0) close(listing);
      return WriteError(relative, error);
    }
    bool ok = true;
    while (ok) {
      // readdir answers null both at the end and on failure; only an errno cleared beforehand
      // tells the two apart.
      errno = 0;
      struct dirent* item = readdir(dir);
      if (item == nullptr) {
        if (errno != 0) ok = WriteError(relative, errno);
        break;
      }
      std::string name = item->d_name;
      if (name == "." || name == "..") continue;
      ok = Item(from, to, ChildPath(relative, name), name, depth);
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

  // The order of the tests matters: ownership is checked even for what the package removes,
  // because the old copy must still be emptied later, and a removed entry is passed over before
  // its kind is compared with the payload's.
  bool Item(int from, int to, const std::string& relative, const std::string& name, int depth) {
    const BomEntry* installed = mPackage.bom.Find(relative);
    struct stat status;
    if (fstatat(from, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
      return WriteError(relative, errno);
    }
    // Everything in the game is the user's own: what another user owns
    // there, that user could change while it is updated, and the old copy
    // could not be emptied once it is replaced.
    if (status.st_uid != geteuid()) {
      return Fail(InstallStatus::kDestinationNotWritable, mResult->destination + "/" + relative,
                  OwnerName(status.st_uid));
    }
    if (mRemoved.count(relative) != 0) return true;
    // A folder where the update has a file or a link, or the other way
    // round: what the old folder (or what its link leads to) holds would be
    // lost, or written through. The update is not for this copy.
    bool folder = S_ISDIR(status.st_mode);
    // Only folder against non-folder counts as a clash. A link where the update has a plain file
    // passes, as the old entry is simply left out.
    if (installed != nullptr && folder != (installed->type == EntryType::kDirectory)) {
      return Fail(InstallStatus::kDestinationWrongApp, mResult->destination,
                  "its " + PercentEncode(relative) +
                      (folder ? " is a folder where the update has a file"
                              : " is no folder where the update has one"));
    }
    // A folder the payload also installs is still entered: it may hold files the payload does not
    // know, and those must be carried over.
    if (folder) return Subfolder(from, to, relative, name, status.st_mode & 07777, depth);
    // What the payload installs here is written new, never through a link.
    if (installed != nullptr) return true;
    bool linking = mModes != nullptr;
    // When only checking, a plain file or link has passed by now, so true is the answer without
    // touching `to`.
    if (S_ISREG(status.st_mode)) return !linking || LinkFile(from, to, relative, name, status);
    if (S_ISLNK(status.st_mode)) return !linking || CopyLink(from, to, relative, name);
    return Fail(InstallStatus::kDestinationWrongApp, mResult->destination + "/" + relative,
                "it holds a device, a pipe or a socket");
  }

  bool Subfolder(int from, int to, const std::string& relative, const std::string& name,
                 mode_t mode, int depth) {
    // The entry may have changed since Item looked at it; O_NOFOLLOW makes a link put in its place
    // an error instead of a way out of the game.
    int source = openat(from, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (source < 0) return WriteError(relative, errno);
    if (mModes == nullptr) {
      bool ok = Folder(source, -1, relative, depth + 1);
      close(source);
      return ok;
    }
    // The payload's writer may have made it already.
    if (mkdirat(to, name.c_str(), 0700) != 0 && errno != EEXIST) {
      close(source);
      return WriteError(relative, errno);
    }
    const BomEntry* installed = mPackage.bom.Find(relative);
    // The folder is made with 0700 so that it can be filled, whatever its final mode. An old
    // folder of mode 0555 is recorded here and gets 0555 back from FixFolderModes; one that the
    // payload installs gets the bill's mode instead.
    mModes->push_back({relative, installed != nullptr ? InstalledMode(installed->mode) : mode});
    // mkdirat also reports EEXIST for a file or a link of that name; this open refuses both, so
    // nothing is written through them.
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

  // A hard link is the same file under a second name: changing its content or mode in the staging
  // copy would change the old game too. That is why only folders are recorded in `modes`.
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
    // O_NONBLOCK keeps the open from waiting should a pipe have taken the file's name meanwhile.
    int source = openat(from, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (source < 0) return WriteError(relative, errno);
    // O_EXCL makes a name that already exists in the staging folder an error rather than
    // overwriting it.
    int target = openat(to, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                        status.st_mode & 0777);
    if (target < 0) {
      int error = errno;
      close(source);
      return WriteError(relative, error);
    }
    int error = 0;
    off_t offset = 0;
    // sendfile moves `offset` on by itself and may send less than asked. On Linux one call carries
    // at most 2147479552 bytes, so a file of 5000000000 bytes takes at least three rounds. An
    // empty file takes none.
    while (offset < status.st_size) {
      ssize_t sent =
          sendfile(target, source, &offset, static_cast<size_t>(status.st_size - offset));
      if (sent < 0 && errno == EINTR) continue;
      if (sent < 0) error = errno;
      if (sent <= 0) break;
    }
    // The mode given to openat was cut by the umask; with umask 077 a 0755 file would have come
    // out as 0700. The mask 0777 leaves out the set-ID and sticky bits.
    if (error == 0 && fchmod(target, status.st_mode & 0777) != 0) error = errno;
    close(source);
    // Some file systems report a failed write only on close, so its answer counts too, unless an
    // earlier error is already kept.
    if (close(target) != 0 && error == 0) error = errno;
    return error == 0 || WriteError(relative, error);
  }

  // The link's text is copied as it stands and its target is not looked at, so a relative link
  // leads to the same place within the new tree.
  bool CopyLink(int from, int to, const std::string& relative, const std::string& name) {
    char target[4097];
    ssize_t length = readlinkat(from, name.c_str(), target, sizeof target - 1);
    if (length < 0) return WriteError(relative, errno);
    // readlinkat adds no terminator; the buffer has one byte more than is read, so even 4096 bytes
    // leave room for it.
    target[length] = '\0';
    if (symlinkat(target, to, name.c_str()) != 0) return WriteError(relative, errno);
    return true;
  }

  bool WriteError(const std::string& relative, int error) {
    return RefuseWithError(mResult, InstallStatus::kWriteFailed, Shown(relative), error);
  }

  const Package& mPackage;
  const std::atomic<bool>* mStop;
  std::vector<FolderMode>* mModes;
  InstallResult* mResult;
  std::set<std::string> mRemoved;
};

}  // namespace

// Appends to `modes` without clearing it, the root first and each folder before those inside it.
// After a failure the list covers just the part that was walked.
bool LinkUnchanged(int game, int staging, const Package& package, const std::atomic<bool>* stop,
                   std::vector<FolderMode>* modes, InstallResult* result) {
  struct stat root;
  if (fstat(game, &root) != 0) {
    return RefuseWithError(result, InstallStatus::kWriteFailed, result->destination, errno);
  }
  modes->push_back({"", root.st_mode & 07777});
  return Walk(package, stop, modes, result).Folder(game, staging, "", 0);
}

bool CheckUnchanged(int game, const Package& package, const std::atomic<bool>* stop,
                    InstallResult* result) {
  return Walk(package, stop, nullptr, result).Folder(game, -1, "", 0);
}

// A folder that cannot be opened counts as empty. It is opened anew through "." because a
// duplicate would share its reading position with the caller's descriptor.
size_t CountEntries(int folder, size_t limit, int depth) {
  int listing = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* dir = listing < 0 ? nullptr : fdopendir(listing);
  if (dir == nullptr) {
    if (listing >= 0) close(listing);
    return 0;
  }
  size_t count = 0;
  while (count <= limit) {
    struct dirent* item = readdir(dir);
    if (item == nullptr) break;
    if (strcmp(item->d_name, ".") == 0 || strcmp(item->d_name, "..") == 0) continue;
    if (++count > limit) break;
    if (item->d_type != DT_DIR || depth >= kMaxDepth) continue;
    int inner = openat(folder, item->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (inner < 0) continue;
    // The inner count gets what is left of the limit. With a limit of 10 and 4 counted so far, it
    // is given 6 and answers at most 7, which makes 11: enough to end the loop, and `limit -
    // count` cannot wrap around.
    count += CountEntries(inner, limit - count, depth + 1);
    close(inner);
  }
  closedir(dir);
  return count;
}

bool FixFolderModes(int staging, const std::vector<FolderMode>& modes, InstallResult* result) {
  // A folder that loses its search bit closes what lies below: the deepest go first.
  std::vector<FolderMode> order = modes;
  // The root "" is 0, "a" is 1 and "a/b" is 2, so the root comes last.
  auto depth = [](const FolderMode& mode) {
    return mode.path.empty() ? 0 : 1 + std::count(mode.path.begin(), mode.path.end(), '/');
  };
  std::stable_sort(order.begin(), order.end(),
                   [&](const FolderMode& a, const FolderMode& b) { return depth(a) > depth(b); });
  for (auto mode = order.begin(); mode != order.end(); ++mode) {
    int folder = mode->path.empty() ? dup(staging)
                                    : openat(staging, mode->path.c_str(),
                                             O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    int error = folder < 0 ? errno : 0;
    if (folder >= 0 && fchmod(folder, mode->mode) != 0) error = errno;
    if (folder >= 0) close(folder);
    if (error != 0) {
      return RefuseWithError(result, InstallStatus::kWriteFailed, PercentEncode(mode->path), error);
    }
  }
  return true;
}

namespace {

// Opens the folder `name` in `folder` to be emptied, making it readable,
// searchable and writable first when it is the user's and is not; -1 with
// errno set otherwise. The mode is changed through a descriptor of the entry
// itself, never through its name, which may have become a link meanwhile.
int OpenToEmpty(int folder, const std::string& name) {
  // The usual case opens at once. Only EACCES leads to the repair below; a link or a missing name
  // goes back to the caller as an error.
  int inner = openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  struct stat status;
  if (inner < 0 && errno == EACCES) {
    // O_PATH needs no permission on the folder itself, so it gives a hold on one the user may not
    // read. Owner and kind are then checked on that hold, and "." reopens the very same folder.
    int place = openat(folder, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (place < 0) return -1;
    if (fstat(place, &status) == 0 && S_ISDIR(status.st_mode) && status.st_uid == geteuid()) {
      if (ChangePlaceMode(place, (status.st_mode & 07777) | S_IRWXU) == 0) {
        inner = openat(place, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      }
    }
    // The calls above may have left another errno, and close may change it; the caller is told of
    // the refusal that began this.
    int error = inner < 0 ? EACCES : 0;
    close(place);
    if (inner < 0) {
      errno = error;
      return -1;
    }
  }
  // A folder can be readable and still not let its entries be removed: 0555 opens, but unlinking
  // in it fails. It becomes 0755 here.
  if (inner >= 0 && faccessat(inner, ".", W_OK | X_OK, AT_EACCESS) != 0 &&
      fstat(inner, &status) == 0 && status.st_uid == geteuid()) {
    fchmod(inner, (status.st_mode & 07777) | S_IRWXU);
  }
  return inner;
}

// Empties the folder open at `folder`, `relative` within the tree removed;
// the first entry that cannot be removed is named in `stuck`.
int RemoveContents(int folder, const std::string& relative, int depth, std::string* stuck) {
  if (depth > kMaxDepth) return ELOOP;
  int listing = dup(folder);
  DIR* dir = listing < 0 ? nullptr : fdopendir(listing);
  if (dir == nullptr) {
    int error = errno;
    if (listing >= 0) close(listing);
    *stuck = relative;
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
    std::string inside = ChildPath(relative, name);
    bool isFolder = item->d_type == DT_DIR;
    // Some file systems do not tell the kind in the listing, so it is asked for without following
    // a link.
    if (item->d_type == DT_UNKNOWN) {
      struct stat status;
      if (fstatat(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno != ENOENT) error = errno;
        continue;
      }
      isFolder = S_ISDIR(status.st_mode);
    }
    if (!isFolder) {
      // Unlinking takes away the name alone: a link's target stays, and so does a file that the
      // staging copy holds by a hard link. An entry already gone counts as removed.
      if (unlinkat(folder, name.c_str(), 0) != 0 && errno != ENOENT) error = errno;
      if (error != 0) *stuck = inside;
      continue;
    }
    int inner = OpenToEmpty(folder, name);
    if (inner < 0) {
      error = errno;
      *stuck = inside;
      break;
    }
    error = RemoveContents(inner, inside, depth + 1, stuck);
    close(inner);
    if (error == 0 && unlinkat(folder, name.c_str(), AT_REMOVEDIR) != 0) {
      error = errno;
      *stuck = inside;
    }
  }
  closedir(dir);
  // Reached with an empty `stuck` when no entry was named, as when the folder inside was too deep;
  // this folder is named then.
  if (error != 0 && stuck->empty()) *stuck = relative;
  return error;
}

}  // namespace

mode_t InstalledMode(mode_t billMode) {
  // For example 0775 becomes 0755 and 0666 becomes 0644; set-ID and sticky bits are dropped as
  // well.
  return billMode & 0755;
}

int RemoveTree(int folder, const std::string& name, std::string* stuck) {
  // Gives the helpers a place to write to when the caller does not want the name.
  std::string ignored;
  if (stuck == nullptr) stuck = &ignored;
  stuck->clear();
  struct stat status;
  if (fstatat(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
    return errno == ENOENT ? 0 : errno;
  }
  int error = 0;
  if (!S_ISDIR(status.st_mode)) {
    error = unlinkat(folder, name.c_str(), 0) == 0 || errno == ENOENT ? 0 : errno;
  } else {
    int inner = OpenToEmpty(folder, name);
    // Passing `name` as the starting path is what makes `stuck` relative to `folder`.
    error = inner < 0 ? errno : RemoveContents(inner, name, 0, stuck);
    if (inner >= 0) close(inner);
    if (error == 0 && unlinkat(folder, name.c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT) {
      error = errno;
    }
  }
  if (error != 0 && stuck->empty()) *stuck = name;
  return error;
}
