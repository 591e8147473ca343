#include "nav/NavBrowser.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>

#include "CFBundleInternal.h"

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

// Describes one entry as the toolbox describes items to the filter.
bool Describe(const std::string& folder, const std::string& name, NavItem* item) {
  item->name = name;
  item->path = Join(folder, name);
  struct stat info;
  if (stat(item->path.c_str(), &info) != 0 && lstat(item->path.c_str(), &info) != 0) return false;
  item->isFolder = S_ISDIR(info.st_mode);
  item->type = item->creator = kUnknownType;
  if (item->isFolder) {
    __CFBundleGetPackageInfoAtPath(item->path.c_str(), &item->type, &item->creator);
    item->isPackage = HasPackageExtension(name) || item->type != kUnknownType;
  }
  return true;
}

NavFileOrFolderInfo FilterInfo(const NavItem& item) {
  NavFileOrFolderInfo info{};
  info.version = 0;
  info.isFolder = item.isFolder;
  info.visible = true;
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
  DIR* directory = opendir(target.c_str());
  if (directory == nullptr) return fnfErr;
  std::vector<NavItem> listed;
  while (dirent* entry = readdir(directory)) {
    std::string name = entry->d_name;
    // Invisible items, as the Finder hides them.
    if (name.empty() || name[0] == '.') continue;
    NavItem item;
    if (!Describe(target, name, &item)) continue;
    if (filter != nullptr) {
      FSRef reference;
      if (FSPathMakeRef(reinterpret_cast<const UInt8*>(item.path.c_str()), &reference, nullptr) !=
          noErr)
        continue;
      AEDesc descriptor{typeNull, nullptr};
      if (AECreateDesc(typeFSRef, &reference, sizeof reference, &descriptor) != noErr) continue;
      NavFileOrFolderInfo info = FilterInfo(item);
      bool shown = filter(&descriptor, &info, clientData, kNavFilteringBrowserList);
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
