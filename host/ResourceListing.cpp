// Listing a bundle's Resources folder and its language folders.
#include "ResourceListing.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "FolderReader.h"

namespace {

using host::FolderReader;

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

// The entries of the folder at fd; false when it cannot be read.
bool List(int fd, std::map<std::string, mode_t>* entries) {
  FolderReader reader(fd);
  while (const struct dirent64* entry = reader.Next())
    (*entries)[entry->d_name] = TypeOf(entry->d_type);
  return !reader.Failed();
}

bool IsLanguageFolder(const std::string& name) {
  return name.size() > 6 && name.compare(name.size() - 6, 6, ".lproj") == 0;
}

}  // namespace

host::ResourceListing::ResourceListing(const std::string& resourcesPath) {
  int resources = open(resourcesPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (resources < 0) return;
  std::map<std::string, mode_t> top;
  if (List(resources, &top)) {
    for (const auto& [name, type] : top) {
      if (!IsLanguageFolder(name) || type == S_IFREG || type == S_IFIFO) continue;
      // A link or an entry of unknown type is opened as a folder if it is one.
      int folder = openat(resources, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      if (folder < 0) continue;
      std::map<std::string, mode_t> entries;
      if (List(folder, &entries)) mFolders[name] = std::move(entries);
      close(folder);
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
