// The choose dialog's browser: listing a folder through the filter.
#include "nav/NavBrowser.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "CFBundleInternal.h"
#include "files/FileTable.h"
#include "files/Volumes.h"

namespace {

constexpr OSType kUnknownType = 0x3F3F3F3F;  // '????'

bool HasPackageExtension(const std::string& name) {
  static const char* const kExtensions[] = {".app",       ".pkg",    ".mpkg", ".bundle",
                                            ".framework", ".plugin", ".kext"};
  for (const char* extension : kExtensions) {
    size_t length = std::char_traits<char>::length(extension);
    if (name.size() > length && strcasecmp(name.c_str() + name.size() - length, extension) == 0)
      return true;
  }
  return false;
}

std::string Join(const std::string& folder, const std::string& name) {
  return folder == "/" ? "/" + name : folder + "/" + name;
}

// Describes one entry of the open folder as the toolbox describes items to
// the filter; seen gets the entry's own status (a link is not followed).
// One look per entry, a second only for a link; of a folder, only a package
// (one with a Contents folder) has its property list read.
bool Describe(int folderFd, const std::string& folder, const char* name, NavItem* item,
              struct stat* seen) {
  if (fstatat(folderFd, name, seen, AT_SYMLINK_NOFOLLOW) != 0) return false;
  struct stat followed = *seen;
  // A dangling link is described as the link itself.
  if (S_ISLNK(seen->st_mode) && fstatat(folderFd, name, &followed, 0) != 0) followed = *seen;
  item->name = name;
  item->path = Join(folder, name);
  item->isFolder = S_ISDIR(followed.st_mode);
  item->type = item->creator = kUnknownType;
  if (item->isFolder) {
    std::string contents = item->name + "/Contents";
    struct stat inner;
    if (fstatat(folderFd, contents.c_str(), &inner, 0) == 0 && S_ISDIR(inner.st_mode))
      host::BundleGetPackageInfoAtPath(item->path.c_str(), &item->type, &item->creator);
    item->isPackage = HasPackageExtension(item->name) || item->type != kUnknownType;
  }
  return true;
}

NavFileOrFolderInfo FilterInfo(const NavItem& item) {
  NavFileOrFolderInfo info{};
  info.version = 0;
  info.isFolder = item.isFolder;
  info.visible = item.name.empty() || item.name[0] != '.';
  if (item.isFolder) {
    info.fileAndFolder.folderInfo.readable = true;
    info.fileAndFolder.folderInfo.folderType = item.type;
    info.fileAndFolder.folderInfo.folderCreator = item.creator;
  } else {
    info.fileAndFolder.fileInfo.fileType = item.type;
    info.fileAndFolder.fileInfo.fileCreator = item.creator;
  }
  return info;
}

bool NameBefore(const NavItem& a, const NavItem& b) {
  int order = strcasecmp(a.name.c_str(), b.name.c_str());
  return order != 0 ? order < 0 : a.name < b.name;
}

}  // namespace

OSStatus NavBrowser::GoTo(const std::string& folderPath) {
  std::string target = folderPath;
  while (target.size() > 1 && target.back() == '/') target.pop_back();
  int folderFd = open(target.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folderFd < 0) return fnfErr;
  DIR* directory = fdopendir(folderFd);
  if (directory == nullptr) {
    close(folderFd);
    return fnfErr;
  }
  // References name items by absolute, normalized paths, as FSPathMakeRef
  // makes them; the entry was just looked at, so it is not looked for again.
  std::string referenceFolder = filter != nullptr ? NormalizePath(target.c_str()) : std::string();
  VolumeListingScope listing;
  std::vector<NavItem> listed;
  while (dirent* entry = readdir(directory)) {
    // Invisible items, as the Finder hides them, unless asked for.
    std::string_view name = entry->d_name;
    if (name.empty() || name == "." || name == "..") continue;
    if (name[0] == '.' && !showHidden) continue;
    NavItem item;
    struct stat seen;
    if (!Describe(folderFd, target, entry->d_name, &item, &seen)) continue;
    if (filter != nullptr) {
      if (referenceFolder.empty()) continue;
      FSRef reference;
      FileRefMake(Join(referenceFolder, item.name), &reference);
      AEDesc descriptor{typeNull, nullptr};
      if (AECreateDesc(typeFSRef, &reference, sizeof reference, &descriptor) != noErr) continue;
      NavFileOrFolderInfo info = FilterInfo(item);
      FileRefNoteStatus(&reference, &seen);
      bool shown = filter(&descriptor, &info, clientData, kNavFilteringBrowserList);
      FileRefNoteStatus(nullptr, nullptr);
      AEDisposeDesc(&descriptor);
      if (!shown) continue;
    }
    listed.push_back(std::move(item));
  }
  closedir(directory);
  std::sort(listed.begin(), listed.end(), NameBefore);
  folder = target;
  items = std::move(listed);
  selection.clear();
  return noErr;
}

OSStatus NavBrowser::Open(size_t index) {
  if (index >= items.size() || !items[index].isFolder) return paramErr;
  if (items[index].isPackage && supportPackages) return paramErr;
  return GoTo(items[index].path);
}

OSStatus NavBrowser::GoUp() {
  if (folder == "/" || folder.empty()) return noErr;
  size_t slash = folder.rfind('/');
  return GoTo(slash == 0 ? "/" : folder.substr(0, slash));
}

bool NavBrowser::Select(const std::vector<size_t>& indexes) {
  if (indexes.size() > 1 && !allowMultiple) return false;
  for (size_t index : indexes) {
    if (index >= items.size()) return false;
  }
  selection = indexes;
  return true;
}

long NavBrowser::Find(const std::string& name) const {
  for (size_t i = 0; i < items.size(); ++i) {
    if (items[i].name == name) return static_cast<long>(i);
  }
  return -1;
}

bool NavBrowser::Choose() {
  if (selection.empty()) return false;
  action = kNavUserActionChoose;
  return true;
}

void NavBrowser::Cancel() {
  selection.clear();
  action = kNavUserActionCancel;
}
