// The choose dialog's places: usual folders and the user's volumes.
#include "nav/NavPlaces.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sstream>

#include "CheckedFile.h"
#include "files/Folders.h"
#include "toolbox/ToolboxText.h"

namespace {

// Builds the places afresh on each call from what the disk and the mount table say at that moment,
// and keeps nothing in between. Home, Applications and volumes must pass IsFolder to get in; the
// root goes in untested, so the result is never empty. UserMountPoints works on its arguments
// alone, picking mount points by their text, and NavPlaces then looks at each one on disk.
constexpr size_t kMountTableLimit = 1 << 20;

bool IsFolder(const std::string& path) {
  struct stat info;
  return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// A mount table's field with its octal escapes undone.
std::string Unescaped(const std::string& field) {
  std::string text;
  for (size_t at = 0; at < field.size(); ++at) {
    // Needs three characters after the backslash; a shorter tail is kept as it stands. "\134"
    // gives 1*64 + 3*8 + 4 = 92, a backslash, and since the scan moves past it, that backslash
    // starts no new escape.
    if (field[at] == '\\' && at + 3 < field.size()) {
      const char* digits = field.c_str() + at + 1;
      bool octal = true;
      for (int i = 0; i < 3; ++i) octal = octal && digits[i] >= '0' && digits[i] <= '7';
      if (octal) {
        text +=
            static_cast<char>((digits[0] - '0') * 64 + (digits[1] - '0') * 8 + (digits[2] - '0'));
        at += 3;
        continue;
      }
    }
    text += field[at];
  }
  return text;
}

// True only strictly below the folder: the '/' test keeps "/media2/disk" out of "/media", and
// "/media" itself fails too.
bool Inside(const std::string& path, const std::string& folder) {
  return folder.size() > 1 && path.size() > folder.size() + 1 &&
         path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/';
}

std::string LeafName(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string UserName() {
  struct passwd* entry = getpwuid(getuid());
  return entry == nullptr || entry->pw_name == nullptr ? std::string() : entry->pw_name;
}

}  // namespace

std::vector<std::string> UserMountPoints(const std::string& table, const std::string& home,
                                         const std::string& user) {
  std::vector<std::string> points;
  std::istringstream lines(table);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string device, point;
    if (!(fields >> device >> point)) continue;
    // Undone only after the split, since an escaped blank turned back earlier would cut the field
    // in two.
    point = Unescaped(point);
    bool mine = Inside(point, "/media") || (!user.empty() && Inside(point, "/run/media/" + user)) ||
                (!home.empty() && home != "/" && Inside(point, home));
    // A mount inside a hidden folder is no volume the user looks for.
    if (mine && point.find("/.") != std::string::npos) mine = false;
    if (mine) points.push_back(point);
  }
  return points;
}

std::vector<NavPlace> NavPlaces() {
  std::vector<NavPlace> places;
  std::string home = HomeFolderPath();
  if (IsFolder(home)) places.push_back({NavPlace::Kind::kHome, ToolboxText("Home"), home});
  std::string applications = LocalApplicationsPath();
  if (IsFolder(applications))
    places.push_back({NavPlace::Kind::kApplications, ToolboxText("Applications"), applications});
  places.push_back({NavPlace::Kind::kComputer, ToolboxText("Computer"), "/"});
  std::string table;
  // A table that cannot be read costs only the volumes.
  if (ReadCheckedFile("/proc/self/mounts", kMountTableLimit, table) == CheckedRead::kRead) {
    for (const std::string& point : UserMountPoints(table, home, UserName())) {
      if (IsFolder(point)) places.push_back({NavPlace::Kind::kVolume, LeafName(point), point});
    }
  }
  return places;
}
