// Planning, making and checking the per-file commit.
#include "FileCommit.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <set>

#include "FileAccess.h"
#include "PayloadPath.h"
#include "StagingTree.h"
#include "TestStop.h"

namespace {

constexpr const char* kInfoPlist = "Contents/Info.plist";
// The name in old/ of what a move replaces, before the move's own name.
constexpr const char* kKept = "kept-";

std::string NameIn(const std::string& path) {
  std::string_view parent = ParentOf(path);
  return path.substr(parent.empty() ? 0 : parent.size() + 1);
}

int Depth(const std::string& path) {
  return path.empty() ? 0 : 1 + static_cast<int>(std::count(path.begin(), path.end(), '/'));
}

// The game's folders, opened once each as places (which serve every *at()
// call and need no right to read them), each made writable for its owner
// where it is not: the commit's last changes give every folder it touched
// its mode.
class GameFolders {
 public:
  explicit GameFolders(int game) : mGame(game) {}
  ~GameFolders() {
    for (auto& [path, fd] : mOpen) close(fd);
  }
  // -1 with errno set when it cannot be opened.
  int Writable(const std::string& path) {
    auto found = mOpen.find(path);
    if (found != mOpen.end()) return found->second;
    int fd = OpenBeneath(mGame, path, O_PATH | O_DIRECTORY);
    if (fd < 0) return -1;
    struct stat status;
    if (fstat(fd, &status) == 0 && (status.st_mode & S_IRWXU) != S_IRWXU &&
        status.st_uid == geteuid()) {
      ChangePlaceMode(fd, (status.st_mode & 07777) | S_IRWXU);
    }
    mOpen[path] = fd;
    return fd;
  }
  // The folder's mode is to change: it is made writable again if needed.
  void Forget(const std::string& path) {
    auto found = mOpen.find(path);
    if (found == mOpen.end()) return;
    close(found->second);
    mOpen.erase(found);
  }

 private:
  int mGame;
  std::map<std::string, int> mOpen;
};

class Commit {
 public:
  Commit(int game, int fresh, int old) : mGame(game), mFolders(game), mFresh(fresh), mOld(old) {}

  int Apply(const CommitOp& op) {
    std::string parent(ParentOf(op.path)), name = NameIn(op.path);
    if (op.kind == CommitOp::kMode) return Mode(op);
    int folder = mFolders.Writable(parent);
    if (folder < 0) {
      return op.kind == CommitOp::kAside && (errno == ENOENT || errno == ENOTDIR) ? 0 : errno;
    }
    mChanged.insert(parent);
    struct stat status;
    switch (op.kind) {
      case CommitOp::kAside:
        // Already aside, or never there.
        if (renameat(folder, name.c_str(), mOld, op.name.c_str()) == 0 || errno == ENOENT) return 0;
        return errno;
      case CommitOp::kFolder:
        mChanged.insert(op.path);
        if (mkdirat(folder, name.c_str(), 0700) == 0) return 0;
        if (errno != EEXIST) return errno;
        if (fstatat(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) return errno;
        return S_ISDIR(status.st_mode) ? 0 : ENOTDIR;
      case CommitOp::kMove:
        // What it replaces keeps a name in old/ until the old copy goes, so
        // that the rename frees none of its data: the removal does, later.
        // One that is not there, or was kept by the run that was
        // interrupted, is not kept again.
        linkat(folder, name.c_str(), mOld, (std::string(kKept) + op.name).c_str(), 0);
        if (renameat(mFresh, op.name.c_str(), folder, name.c_str()) == 0) return 0;
        // Moved by the run that was interrupted.
        if (errno == ENOENT &&
            fstatat(mFresh, op.name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0 &&
            fstatat(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0) {
          return 0;
        }
        return errno;
      case CommitOp::kMode:
        break;
    }
    return 0;
  }

  // Every folder whose entries changed, the work folder's new/ and old/
  // among them, on the disk. One whose mode keeps even its owner from
  // reading it cannot be opened to be flushed; its entries go with the file
  // system's next commit.
  int Flush(std::string* failed) {
    std::vector<FlushPlace> places = {{mFresh, ""}, {mOld, ""}};
    for (const std::string& path : mChanged) {
      int fd = OpenBeneath(mGame, path, O_RDONLY | O_DIRECTORY);
      if (fd < 0 && errno == EACCES) continue;
      if (fd >= 0) close(fd);
      places.push_back({mGame, path});
    }
    return ::Flush(places, failed);
  }

 private:
  int Mode(const CommitOp& op) {
    mFolders.Forget(op.path);
    int fd = OpenBeneath(mGame, op.path, O_PATH | O_DIRECTORY);
    int error = fd < 0 ? errno : ChangePlaceMode(fd, op.mode);
    if (fd >= 0) close(fd);
    return error;
  }

  int mGame;
  GameFolders mFolders;
  int mFresh, mOld;
  std::set<std::string> mChanged;
};

}  // namespace

bool VerifyNewFiles(int fresh, const Package& package, InstallResult* result) {
  const std::vector<BomEntry>& entries = package.bom.Entries();
  for (size_t index = 0; index < entries.size(); ++index) {
    const BomEntry& entry = entries[index];
    if (entry.type == EntryType::kDirectory) continue;
    std::string name = std::to_string(index);
    struct stat status;
    bool matches = fstatat(fresh, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0;
    if (matches && entry.type == EntryType::kFile) {
      matches = S_ISREG(status.st_mode) && (status.st_mode & 07777) == InstalledMode(entry.mode) &&
                static_cast<uint64_t>(status.st_size) == entry.size && status.st_nlink == 1;
    } else if (matches) {
      char target[4097];
      ssize_t length = readlinkat(fresh, name.c_str(), target, sizeof target - 1);
      matches = S_ISLNK(status.st_mode) && length >= 0 &&
                entry.target == std::string(target, static_cast<size_t>(length));
    }
    if (!matches) {
      return Refuse(result, InstallStatus::kPackageDamaged, package.path,
                    PercentEncode(entry.path) + " was not written as its bill says");
    }
  }
  return true;
}

std::vector<CommitOp> PlanCommit(int game, const Package& package) {
  std::vector<CommitOp> ops;
  std::map<std::string, mode_t> modes;
  // A folder the commit changes keeps the mode it has, unless the bill gives one.
  auto touch = [&](const std::string& path) {
    std::string parent(ParentOf(path));
    if (modes.count(parent) != 0) return;
    int fd = OpenBeneath(game, parent, O_PATH | O_DIRECTORY);
    struct stat status;
    if (fd >= 0 && fstat(fd, &status) == 0) modes[parent] = status.st_mode & 07777;
    if (fd >= 0) close(fd);
  };
  for (size_t index = 0; index < package.removed.size(); ++index) {
    ops.push_back({CommitOp::kAside, std::to_string(index), package.removed[index], 0});
    touch(package.removed[index]);
  }
  const std::vector<BomEntry>& entries = package.bom.Entries();
  const BomEntry* info = nullptr;
  size_t infoIndex = 0;
  for (size_t index = 0; index < entries.size(); ++index) {
    const BomEntry& entry = entries[index];
    touch(entry.path);
    if (entry.type == EntryType::kDirectory) {
      ops.push_back({CommitOp::kFolder, "", entry.path, 0});
      modes[entry.path] = InstalledMode(entry.mode);
    } else if (entry.path == kInfoPlist && entry.type == EntryType::kFile) {
      info = &entry;
      infoIndex = index;
    } else {
      ops.push_back({CommitOp::kMove, std::to_string(index), entry.path, 0});
    }
  }
  std::vector<std::pair<std::string, mode_t>> order(modes.begin(), modes.end());
  std::stable_sort(order.begin(), order.end(),
                   [](const auto& a, const auto& b) { return Depth(a.first) > Depth(b.first); });
  for (auto& [path, mode] : order) ops.push_back({CommitOp::kMode, "", path, mode});
  if (info != nullptr) {
    ops.push_back({CommitOp::kMove, std::to_string(infoIndex), info->path, 0});
    std::string parent(ParentOf(info->path));
    ops.push_back({CommitOp::kMode, "", parent, modes[parent]});
  }
  return ops;
}

int ApplyCommit(int game, int work, const std::vector<CommitOp>& ops, std::string* failed) {
  if (ops.empty()) return 0;
  int fresh = openat(work, kNewName, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  int old = openat(work, kOldName, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  int error = fresh < 0 || old < 0 ? errno : 0;
  if (error == 0) {
    Commit commit(game, fresh, old);
    for (const CommitOp& op : ops) {
      error = commit.Apply(op);
      if (error != 0) {
        *failed = op.path;
        break;
      }
      TestStopPoint("moved");
    }
    if (error == 0) error = commit.Flush(failed);
  }
  for (int fd : {fresh, old}) {
    if (fd >= 0) close(fd);
  }
  return error;
}
