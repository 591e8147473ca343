// Listing a bundle's Resources folder and its language folders.
#include "ResourceListing.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

mode_t TypeOf(unsigned char type) {
  switch (type) {
    case DT_DIR:
      return S_IFDIR;
    case DT_LNK:
      return S_IFLNK;
    case DT_REG:
      return S_IFREG;
    case DT_UNKNOWN:
      return 0;
    default:
      return S_IFIFO;  // something that is no file, folder or link: found, never a folder
  }
}

// The entries of the folder at fd (which this takes and closes); false when
// it cannot be read.
bool List(int fd, std::map<std::string, mode_t>* entries) {
  DIR* directory = fdopendir(fd);
  if (directory == nullptr) {
    close(fd);
    return false;
  }
  while (dirent* entry = readdir(directory)) {
    std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    (*entries)[name] = TypeOf(entry->d_type);
  }
  closedir(directory);
  return true;
}

bool IsLanguageFolder(const std::string& name) {
  return name.size() > 6 && name.compare(name.size() - 6, 6, ".lproj") == 0;
}

}  // namespace

host::ResourceListing::ResourceListing(const std::string& resourcesPath) {
  int resources = open(resourcesPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (resources < 0) return;
  int again = dup(resources);
  std::map<std::string, mode_t> top;
  bool listed = again >= 0 && List(again, &top);
  if (listed) {
    for (const auto& [name, type] : top) {
      if (!IsLanguageFolder(name) || type == S_IFREG || type == S_IFIFO) continue;
      // A link or an entry of unknown type is opened as a folder if it is one.
      int folder = openat(resources, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      if (folder < 0) continue;
      std::map<std::string, mode_t> entries;
      if (List(folder, &entries)) mFolders[name] = std::move(entries);
    }
    mFolders[""] = std::move(top);
  }
  close(resources);
}

bool host::ResourceListing::HasFolder(const std::string& folder) const {
  return mFolders.count(folder) != 0;
}

int host::ResourceListing::EntryType(const std::string& folder, const std::string& name) const {
  auto listed = mFolders.find(folder);
  if (listed == mFolders.end()) return -1;
  auto entry = listed->second.find(name);
  return entry == listed->second.end() ? -1 : static_cast<int>(entry->second);
}
