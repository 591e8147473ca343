// Walking a package's Contents/ through descriptors.
#include "ContentsWalk.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "FileAccess.h"
#include "Manifest.h"
#include "PayloadPath.h"

namespace {

// Contents itself is depth 0. Entries of a folder at depth 16 are still accepted, those of one at
// depth 17 end the walk. As each level keeps a descriptor open during the recursion, this bounds
// those too.
constexpr int kMaxDepth = 16;

// Serves one walk: mEntries runs on across all folders, and the first end other than kDone passes
// up through each level unchanged.
class Walker {
 public:
  Walker(const std::function<bool(int, const std::string&, const std::string&)>& visit,
         std::string* detail)
      : mVisit(visit), mDetail(detail) {}

  // The folder's descriptor stays the caller's to close.
  WalkEnd Folder(int folder, const std::string& relative, int depth) {
    std::vector<std::string> names;
    if (!Names(folder, &names)) return End(WalkEnd::kUnreadable, relative, ": " + ErrorText(errno));
    for (const std::string& name : names) {
      std::string path = ChildPath(relative, name);
      // Counts folders and the manifest too, not just the files handed to the visitor.
      if (++mEntries > kManifestMaxFiles || depth > kMaxDepth) {
        *mDetail = "Contents holds too many files";
        return WalkEnd::kUnsafe;
      }
      struct stat status;
      // Without AT_SYMLINK_NOFOLLOW the link's target would be described and the link test below
      // could not see a link.
      if (fstatat(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0)
        return End(WalkEnd::kUnreadable, path, ": " + ErrorText(errno));
      if (S_ISLNK(status.st_mode)) return End(WalkEnd::kUnsafe, path, " is a symbolic link");
      // The manifest and its signature are no part of what the manifest lists.
      bool signature =
          relative.empty() && (name == kManifestName || name == kManifestSignatureName);
      WalkEnd end = WalkEnd::kDone;
      if (S_ISDIR(status.st_mode)) {
        // An entry replaced by a link since fstatat makes this open fail instead of leading out of
        // the tree.
        int inner = openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (inner < 0) return End(WalkEnd::kUnreadable, path, ": " + ErrorText(errno));
        end = Folder(inner, path, depth + 1);
        // Closed before end is looked at, so a stopped or failed walk gives the descriptor back as
        // well.
        close(inner);
      } else if (!S_ISREG(status.st_mode)) {
        // The type is tested before the signature exemption, so a manifest that is a pipe or a
        // device is still refused.
        end = End(WalkEnd::kUnsafe, path, " is a device, a pipe or a socket");
      } else if (!signature && !mVisit(folder, name, path)) {
        end = WalkEnd::kStopped;
      }
      if (end != WalkEnd::kDone) return end;
    }
    return WalkEnd::kDone;
  }

 private:
  // An empty path stands for Contents itself.
  WalkEnd End(WalkEnd end, const std::string& path, const std::string& what) {
    *mDetail = "Contents" + (path.empty() ? "" : "/" + PercentEncode(path)) + what;
    return end;
  }

  static bool Names(int folder, std::vector<std::string>* names) {
    // closedir closes the descriptor its listing was made from, so it gets a copy: Folder still
    // needs the original for fstatat and openat.
    int listing = dup(folder);
    DIR* dir = listing < 0 ? nullptr : fdopendir(listing);
    if (dir == nullptr) {
      // close may change errno, which Folder puts into the detail.
      int error = errno;
      if (listing >= 0) close(listing);
      errno = error;
      return false;
    }
    while (struct dirent* item = readdir(dir)) {
      std::string name = item->d_name;
      if (name != "." && name != "..") names->push_back(name);
    }
    closedir(dir);
    // Makes the visiting order independent of the order the file system lists names in.
    std::sort(names->begin(), names->end());
    return true;
  }

  // Held by reference, so a Walker must not outlive the visitor; WalkContents uses it within one
  // expression.
  const std::function<bool(int, const std::string&, const std::string&)>& mVisit;
  std::string* mDetail;
  size_t mEntries = 0;
};

}  // namespace

WalkEnd WalkContents(int contents,
                     const std::function<bool(int folder, const std::string& name,
                                              const std::string& relative)>& visit,
                     std::string* detail) {
  return Walker(visit, detail).Folder(contents, "", 0);
}
