// The choose dialog's browser: listing a folder through the filter.
#include "nav/NavBrowser.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "CFBundleInternal.h"
#include "files/Descriptors.h"
#include "files/FileTable.h"
#include "files/Volumes.h"

namespace {

constexpr OSType kUnknownType = 0x3F3F3F3F;  // '????'

bool HasPackageExtension(std::string_view name) {
  static const char* const kExtensions[] = {".app",       ".pkg",    ".mpkg", ".bundle",
                                            ".framework", ".plugin", ".kext"};
  for (const char* extension : kExtensions) {
    size_t length = std::char_traits<char>::length(extension);
    if (name.size() > length &&
        strncasecmp(name.data() + name.size() - length, extension, length) == 0)
      return true;
  }
  return false;
}

std::string Join(const std::string& folder, std::string_view name) {
  std::string path = folder;
  if (path != "/") path += '/';
  path += name;
  return path;
}

// What a folder's listing says of an entry's own type, as a status with its
// device (the folder's), inode and type alone; false when it does not say.
bool StatusFromEntry(const dirent& entry, dev_t device, struct stat* status) {
  mode_t type;
  switch (entry.d_type) {
    case DT_REG:
      type = S_IFREG;
      break;
    case DT_DIR:
      type = S_IFDIR;
      break;
    case DT_LNK:
      type = S_IFLNK;
      break;
    case DT_FIFO:
      type = S_IFIFO;
      break;
    case DT_SOCK:
      type = S_IFSOCK;
      break;
    case DT_CHR:
      type = S_IFCHR;
      break;
    case DT_BLK:
      type = S_IFBLK;
      break;
    default:
      return false;
  }
  *status = {};
  status->st_dev = device;
  status->st_ino = entry.d_ino;
  status->st_mode = type;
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

// One listing of a folder: what stays the same from entry to entry, and the
// buffers each entry's paths are built in.
class FolderListing {
 public:
  FolderListing(int folderFd, const struct stat& folderStatus, const std::string& folder,
                const std::string& referenceFolder)
      : mFd(folderFd),
        mDevice(folderStatus.st_dev),
        mMountPoints(referenceFolder.empty() ? std::vector<std::string>()
                                             : VolumeMountPointsIn(referenceFolder)),
        mVolume(referenceFolder.empty() ? FSVolumeRefNum{0}
                                        : VolumeForDevice(mDevice, referenceFolder)) {
    mPath = Join(folder, "");
    mPathPrefix = mPath.size();
    mReference = Join(referenceFolder, "");
    mReferencePrefix = mReference.size();
  }

  // Describes one entry as the toolbox describes items to the filter. The
  // listing's type answers for a file or a folder (one on this volume: a
  // mount point is looked at); only a folder is looked at, for a Contents
  // folder, and of those only a package has its property list read; a link
  // is followed to see whether it leads to a folder.
  bool Describe(const dirent& entry, NavItem* item, struct stat* seen, bool* complete) {
    const char* name = entry.d_name;
    *complete = IsMountPoint(name) || !StatusFromEntry(entry, mDevice, seen);
    if (*complete && fstatat(mFd, name, seen, AT_SYMLINK_NOFOLLOW) != 0) return false;
    item->name = name;
    item->isFolder = S_ISDIR(seen->st_mode);
    struct stat followed;
    // A dangling link is described as the link itself.
    if (S_ISLNK(seen->st_mode) && fstatat(mFd, name, &followed, 0) == 0)
      item->isFolder = S_ISDIR(followed.st_mode);
    item->type = item->creator = kUnknownType;
    item->isPackage = false;
    if (item->isFolder) {
      mContents.assign(name).append("/Contents");
      struct stat inner;
      if (fstatat(mFd, mContents.c_str(), &inner, 0) == 0 && S_ISDIR(inner.st_mode))
        host::BundleGetPackageInfoOfPackage(Path(name).c_str(), &item->type, &item->creator);
      item->isPackage = HasPackageExtension(item->name) || item->type != kUnknownType;
    }
    return true;
  }

  // Asks the filter about the described item, through a reference and a
  // descriptor that are valid while it runs.
  bool Shown(const NavItem& item, const struct stat& seen, bool complete, NavObjectFilterUPP filter,
             void* clientData) {
    mReference.resize(mReferencePrefix);
    mReference.append(item.name);
    ListedItem listed;
    listed.path = &mReference;
    listed.status = seen;
    listed.complete = complete;
    listed.volume = seen.st_dev == mDevice ? mVolume : FSVolumeRefNum{0};
    FSRef reference;
    FileRefMakeListed(listed, &reference);
    AEDesc descriptor{typeNull, nullptr};
    bool shown = false;
    if (AEMakeListedDesc(typeFSRef, &reference, sizeof reference, &descriptor) == noErr) {
      NavFileOrFolderInfo info = FilterInfo(item);
      shown = filter(&descriptor, &info, clientData, kNavFilteringBrowserList);
      AEEndListedDesc();
    }
    FileRefEndListed();
    return shown;
  }

 private:
  bool IsMountPoint(const char* name) const {
    for (const std::string& point : mMountPoints)
      if (point == name) return true;
    return false;
  }
  const std::string& Path(const char* name) {
    mPath.resize(mPathPrefix);
    mPath.append(name);
    return mPath;
  }

  int mFd;
  dev_t mDevice;
  std::vector<std::string> mMountPoints;
  FSVolumeRefNum mVolume;
  std::string mPath, mReference, mContents;
  size_t mPathPrefix = 0, mReferencePrefix = 0;
};

}  // namespace

OSStatus NavBrowser::GoTo(const std::string& folderPath) {
  std::string target = folderPath;
  while (target.size() > 1 && target.back() == '/') target.pop_back();
  int folderFd = open(target.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folderFd < 0) return fnfErr;
  struct stat folderStatus;
  DIR* directory = fstat(folderFd, &folderStatus) == 0 ? fdopendir(folderFd) : nullptr;
  if (directory == nullptr) {
    close(folderFd);
    return fnfErr;
  }
  // References name items by absolute, normalized paths, as FSPathMakeRef
  // makes them.
  std::string referenceFolder = filter != nullptr ? NormalizePath(target.c_str()) : std::string();
  VolumeListingScope scope;
  FolderListing listing(folderFd, folderStatus, target, referenceFolder);
  std::vector<NavItem> listed;
  while (dirent* entry = readdir(directory)) {
    // Invisible items, as the Finder hides them, unless asked for.
    std::string_view name = entry->d_name;
    if (name.empty() || name == "." || name == "..") continue;
    if (name[0] == '.' && !showHidden) continue;
    NavItem item;
    struct stat seen;
    bool complete = false;
    if (!listing.Describe(*entry, &item, &seen, &complete)) continue;
    if (filter != nullptr &&
        (referenceFolder.empty() || !listing.Shown(item, seen, complete, filter, clientData)))
      continue;
    listed.push_back(std::move(item));
  }
  closedir(directory);
  std::sort(listed.begin(), listed.end(), NameBefore);
  listed.shrink_to_fit();
  folder = target;
  items = std::move(listed);
  selection.clear();
  return noErr;
}

OSStatus NavBrowser::Open(size_t index) {
  if (index >= items.size() || !items[index].isFolder) return paramErr;
  if (items[index].isPackage && supportPackages) return paramErr;
  return GoTo(PathOf(index));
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

std::string NavBrowser::PathOf(size_t index) const {
  return index < items.size() ? Join(folder, items[index].name) : std::string();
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
