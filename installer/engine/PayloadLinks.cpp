// Resolving the payload's links beneath the staging copy.
#include "PayloadLinks.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <string_view>
#include <vector>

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
    place = ChildPath(place, part);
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
    int fd = Openat2(staging, path.c_str(), how);
    if (fd >= 0) {
      close(fd);
      return 0;
    }
    if (errno != ENOSYS && errno != EPERM) return errno;
    haveOpenat2 = false;
  }
  return ResolveByText(staging, path, target);
}

// The game as the update will leave it, looked at one name at a time.
class UpdatedGame {
 public:
  UpdatedGame(int game, const Package& package) : mGame(game), mPackage(package) {}

  // 0 when the link at `path` leads to a place inside the game; else as
  // Resolve answers.
  int Resolve(const std::string& path, const std::string& target) {
    std::vector<std::string> place;
    for (std::string_view part : SplitText(ParentOf(path), '/')) {
      if (!part.empty()) place.emplace_back(part);
    }
    std::vector<std::string> rest;
    Push(target, &rest);
    int links = 0;
    while (!rest.empty()) {
      std::string part = rest.back();
      rest.pop_back();
      if (part.empty() || part == ".") continue;
      if (part == "..") {
        if (place.empty()) return EXDEV;
        place.pop_back();
        continue;
      }
      place.push_back(part);
      std::string here = Join(place);
      std::string linkTarget;
      switch (Look(here, &linkTarget)) {
        case Kind::kFolder:
          break;
        case Kind::kAbsent:
          return ENOENT;
        case Kind::kOther:
          return rest.empty() ? 0 : ENOTDIR;
        case Kind::kLink:
          if (++links > 40) return ELOOP;
          if (linkTarget.empty() || linkTarget[0] == '/') return EXDEV;
          place.pop_back();
          Push(linkTarget, &rest);
          break;
      }
    }
    return 0;
  }

 private:
  enum class Kind { kAbsent, kFolder, kLink, kOther };

  static std::string Join(const std::vector<std::string>& parts) {
    std::string joined;
    for (const std::string& part : parts) joined += (joined.empty() ? "" : "/") + part;
    return joined;
  }

  // The parts of a target, the first last, to be taken from the back.
  static void Push(std::string_view target, std::vector<std::string>* rest) {
    std::vector<std::string_view> parts = SplitText(target, '/');
    for (auto part = parts.rbegin(); part != parts.rend(); ++part) rest->emplace_back(*part);
  }

  // What is at `path` (every folder on the way a folder): the package's
  // entry, else nothing where the package removes it, else the game's own.
  Kind Look(const std::string& path, std::string* target) {
    if (const BomEntry* entry = mPackage.bom.Find(path)) {
      *target = entry->target;
      return entry->type == EntryType::kDirectory ? Kind::kFolder
             : entry->type == EntryType::kLink    ? Kind::kLink
                                                  : Kind::kOther;
    }
    for (const std::string& removed : mPackage.removed) {
      if (path == removed || (path.size() > removed.size() && path[removed.size()] == '/' &&
                              path.compare(0, removed.size(), removed) == 0)) {
        return Kind::kAbsent;
      }
    }
    int fd = OpenBeneath(mGame, path, O_PATH);
    if (fd < 0) return Kind::kAbsent;
    struct stat status;
    Kind kind = Kind::kAbsent;
    if (fstat(fd, &status) == 0) {
      kind = S_ISDIR(status.st_mode)   ? Kind::kFolder
             : S_ISLNK(status.st_mode) ? Kind::kLink
                                       : Kind::kOther;
    }
    if (kind == Kind::kLink) {
      char text[4097];
      ssize_t length = readlinkat(fd, "", text, sizeof text - 1);
      if (length < 0) kind = Kind::kAbsent;
      if (length >= 0) target->assign(text, static_cast<size_t>(length));
    }
    close(fd);
    return kind;
  }

  int mGame;
  const Package& mPackage;
};

bool RefuseLink(const Package& package, const BomEntry& entry, int error, InstallResult* result) {
  std::string why = error == EXDEV   ? " is a link that leads out of the game"
                    : error == ELOOP ? " is a link that leads round in circles"
                                     : " cannot be followed: " + ErrorText(error);
  return Refuse(result, InstallStatus::kPackageUnsafe, package.path,
                PercentEncode(entry.path) + why);
}

}  // namespace

bool CheckLinksStayInsideGame(int game, const Package& package, InstallResult* result) {
  UpdatedGame updated(game, package);
  for (const BomEntry& entry : package.bom.Entries()) {
    if (entry.type != EntryType::kLink) continue;
    int error = updated.Resolve(entry.path, entry.target);
    if (error != 0 && error != ENOENT && error != ENOTDIR) {
      return RefuseLink(package, entry, error, result);
    }
  }
  return true;
}

bool CheckLinksStayInside(int staging, const Package& package, InstallResult* result) {
  for (const BomEntry& entry : package.bom.Entries()) {
    if (entry.type != EntryType::kLink) continue;
    int error = Resolve(staging, entry.path, entry.target);
    if (error == 0 || error == ENOENT || error == ENOTDIR) continue;
    return RefuseLink(package, entry, error, result);
  }
  return true;
}
