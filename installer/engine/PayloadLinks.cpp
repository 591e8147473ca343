// Resolving the payload's links beneath the staging copy.
#include "PayloadLinks.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <string_view>

#include "FileAccess.h"
#include "PayloadPath.h"

namespace {

// Where openat2 is missing: each link's target, read as text from the
// folder that holds it, must reach its end through no other link, so that
// the text alone says where it leads (and it stays inside, as the bill of
// materials was checked to say). 0, ENOENT, or EXDEV for a link that leads
// through another.
int ResolveByText(int staging, const std::string& path, const std::string& target) {
  std::string place(ParentOf(path));
  for (std::string_view part : SplitText(target, '/')) {
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      place = std::string(ParentOf(place));
      continue;
    }
    place = place.empty() ? std::string(part) : place + "/" + std::string(part);
    struct stat status;
    if (fstatat(staging, place.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) return errno;
    if (S_ISLNK(status.st_mode)) return EXDEV;
  }
  return 0;
}

// 0 when the link at `path` leads to a place beneath `staging`; else ENOENT
// or ENOTDIR (to nothing), EXDEV (out) or ELOOP (round in circles).
int Resolve(int staging, const std::string& path, const std::string& target) {
  static bool haveOpenat2 = true;
  if (haveOpenat2) {
    struct open_how how = {};
    how.flags = O_PATH | O_CLOEXEC;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
    long fd = syscall(SYS_openat2, staging, path.c_str(), &how, sizeof how);
    if (fd >= 0) {
      close(static_cast<int>(fd));
      return 0;
    }
    if (errno != ENOSYS && errno != EPERM) return errno;
    haveOpenat2 = false;
  }
  return ResolveByText(staging, path, target);
}

}  // namespace

bool CheckLinksStayInside(int staging, const Package& package, InstallResult* result) {
  for (const BomEntry& entry : package.bom.Entries()) {
    if (entry.type != EntryType::kLink) continue;
    int error = Resolve(staging, entry.path, entry.target);
    if (error == 0 || error == ENOENT || error == ENOTDIR) continue;
    std::string why = error == EXDEV   ? " is a link that leads out of the game"
                      : error == ELOOP ? " is a link that leads round in circles"
                                       : " cannot be followed: " + ErrorText(error);
    return Refuse(result, InstallStatus::kPackageUnsafe, package.path,
                  PercentEncode(entry.path) + why);
  }
  return true;
}
