// Finding and checking the installer's trusted keys.
#include "TrustedKeys.h"

#include <CoreFoundation/CoreFoundation.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "DescriptorRead.h"
#include "FileAccess.h"
#include "Package.h"
#include "PayloadPath.h"
#include "TrustedOwner.h"

namespace {

// The most that is read of one key file.
constexpr size_t kMaxKeyFileBytes = 4096;
constexpr size_t kMaxKeyFiles = 256;

// Opens each folder of the absolute path from / down, checking it; the last
// one is opened for listing. -1, with why, when one cannot be trusted.
int OpenCheckedFolder(const std::string& folder, uid_t self, std::string* why) {
  // Only an absolute path can be checked from / down; a relative one would leave the folders above
  // it unexamined.
  if (folder.empty() || folder[0] != '/') {
    *why = "the installer's trusted keys have no folder";
    return -1;
  }
  std::vector<std::string_view> parts = SplitText(std::string_view(folder).substr(1), '/');
  while (!parts.empty() && parts.back().empty()) parts.pop_back();
  int fd = open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
  std::string path = "/";
  // Each round checks the folder that is open, then opens the next from it, so what was checked is
  // what is walked through. For "/opt/k", round 0 checks / and opens opt, round 1 checks opt and
  // opens k, and round 2 checks k and returns it.
  for (size_t i = 0; fd >= 0; ++i) {
    struct stat status;
    bool last = i == parts.size();
    if (fstat(fd, &status) != 0) {
      *why = path + ": " + ErrorText(errno);
      break;
    }
    std::string problem;
    // The sticky bit's exception is for the folders above; the key folder itself gets none.
    if (!OnlyOwnerMayWrite(status, self, !last, &problem)) {
      *why = path;
      why->append(": ").append(problem);
      break;
    }
    if (last) return fd;
    std::string name(parts[i]);
    int next = -1, error = EINVAL;
    // An empty part, "." or ".." is refused with EINVAL: the path must name each folder plainly.
    if (!name.empty() && name != "." && name != "..") {
      // Folders on the way need only be passed through, so O_PATH opens them even where the user
      // may not list them.
      int access = i + 1 == parts.size() ? O_RDONLY : O_PATH;
      next = openat(fd, name.c_str(), access | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      error = errno;
    }
    close(fd);
    fd = next;
    path += (path.size() > 1 ? "/" : "") + name;
    if (fd < 0) *why = path + ": " + ErrorText(error);
  }
  if (fd >= 0) close(fd);
  return -1;
}

std::vector<std::string> KeyFileNames(int folder) {
  std::vector<std::string> names;
  int listing = dup(folder);
  DIR* dir = listing < 0 ? nullptr : fdopendir(listing);
  if (dir == nullptr) {
    if (listing >= 0) close(listing);
    return names;
  }
  while (struct dirent* item = readdir(dir)) {
    std::string name = item->d_name;
    // The length test leaves out a file named just ".pub".
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".pub") == 0) names.push_back(name);
  }
  closedir(dir);
  // readdir gives no fixed order; sorting makes the order of the keys, and which names fall past
  // the limit, the same each time.
  std::sort(names.begin(), names.end());
  if (names.size() > kMaxKeyFiles) names.resize(kMaxKeyFiles);
  return names;
}

// The key of one file, or false with why.
bool ReadKeyFile(int folder, const std::string& name, uid_t self, MinisignPublicKey* key,
                 std::string* why) {
  // Neither a link is followed nor a pipe waited for. The checks below are made on the open
  // descriptor, so they hold for the very file that is read.
  int fd = openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    *why = errno == ELOOP ? "it is a symbolic link" : ErrorText(errno);
    return false;
  }
  struct stat status;
  std::string text;
  bool ok = false;
  if (fstat(fd, &status) != 0) {
    *why = ErrorText(errno);
  } else if (!S_ISREG(status.st_mode)) {
    *why = "it is no plain file";
  } else if (OnlyOwnerMayWrite(status, self, false, why)) {
    int error = ReadOpenFile(fd, kMaxKeyFileBytes, &text);
    // On a read error the comma expression stores the reason and yields false.
    ok = error == 0 ? ParsePublicKey(text, key, why) : (*why = ErrorText(error), false);
  }
  close(fd);
  return ok;
}

}  // namespace

std::string InstallerTrustedKeysFolder() {
  CFBundleRef bundle = CFBundleGetMainBundle();
  CFURLRef url = bundle == nullptr ? nullptr : CFBundleCopyBundleURL(bundle);
  std::string path = PathOfURL(url);
  // The URL comes from a Copy function and is released here; the bundle comes from a Get function
  // and is not.
  if (url != nullptr) CFRelease(url);
  return path.empty() ? path : path + "/" + kTrustedKeysFolder;
}

bool OnlyOwnerMayWrite(const struct stat& status, uid_t self, bool folderAbove, std::string* why) {
  if (!IsTrustedOwner(status.st_uid)) {
    *why = "it belongs to " + OwnerName(status.st_uid);
    return false;
  }
  // A folder of mode 1777 passes as one above the keys, but is refused as the key folder itself.
  // The owner must be a trusted one in both cases.
  bool sticky = folderAbove && S_ISDIR(status.st_mode) && (status.st_mode & S_ISVTX) != 0;
  if (OthersMayWrite(status) && !sticky) {
    *why = "others may write to it";
    return false;
  }
  return true;
}

bool ReadTrustedKeys(const std::string& folder, std::vector<MinisignPublicKey>* keys,
                     std::vector<std::string>* skipped, std::string* why) {
  // `keys` starts empty on each call, while `skipped` is added to. True says that the folder
  // passed, not that a key was found.
  keys->clear();
  uid_t self = geteuid();
  int fd = OpenCheckedFolder(folder, self, why);
  if (fd < 0) return false;
  for (const std::string& name : KeyFileNames(fd)) {
    MinisignPublicKey key;
    std::string problem;
    if (ReadKeyFile(fd, name, self, &key, &problem)) {
      keys->push_back(std::move(key));
    } else {
      skipped->push_back(name);
      skipped->back().append(": ").append(problem);
    }
  }
  close(fd);
  return true;
}
