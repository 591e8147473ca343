// The choose dialog's browser: listing a folder through the filter.
#include "nav/NavBrowser.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <optional>

#include "CFBundleInternal.h"
#include "FolderReader.h"
#include "files/Descriptors.h"
#include "files/FileTable.h"
#include "files/OfferedListing.h"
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

// One entry as a folder's listing gives it.
struct ListedEntry {
  const char* name;
  unsigned char type;  // d_type
  ino_t inode;
  // What a lister that read this folder too found as its "Contents" entry
  // (OfferedListing::Entry::inside).
  unsigned char inside = OfferedListing::kNotRead;
};

// What a folder's listing says of an entry's own type, as a status with its
// device (the folder's), inode and type alone; false when it does not say.
bool StatusFromEntry(const ListedEntry& entry, dev_t device, struct stat* status) {
  mode_t type;
  switch (entry.type) {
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
  status->st_ino = entry.inode;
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

// The items by name, case-insensitively, in a vector of their number: they
// are ordered through pointers, so that only pointers move while a folder of
// thousands is sorted, and each item moves once.
std::vector<NavItem> SortedByName(std::vector<NavItem> listed) {
  std::vector<NavItem*> order;
  order.reserve(listed.size());
  for (NavItem& item : listed) order.push_back(&item);
  std::sort(order.begin(), order.end(),
            [](const NavItem* a, const NavItem* b) { return NameBefore(*a, *b); });
  std::vector<NavItem> sorted;
  sorted.reserve(listed.size());
  for (NavItem* item : order) sorted.push_back(std::move(*item));
  return sorted;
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
  // is followed to see whether it leads to a folder. A folder another lister
  // read says itself whether it holds a Contents folder.
  bool Describe(const ListedEntry& entry, NavItem* item, struct stat* seen, bool* complete) {
    const char* name = entry.name;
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
      if (HoldsContentsFolder(entry))
        host::BundleGetPackageInfoOfPackage(Path(name).c_str(), &item->type, &item->creator);
      item->isPackage = HasPackageExtension(item->name) || item->type != kUnknownType;
    }
    return true;
  }

  // Whether the folder entry holds a folder named Contents, links followed.
  bool HoldsContentsFolder(const ListedEntry& entry) {
    if (entry.inside == OfferedListing::kNoContents) return false;
    if (entry.inside == DT_DIR) return true;
    if (entry.inside != OfferedListing::kNotRead && entry.inside != DT_LNK &&
        entry.inside != DT_UNKNOWN)
      return false;
    mContents.assign(entry.name).append("/Contents");
    struct stat inner;
    return fstatat(mFd, mContents.c_str(), &inner, 0) == 0 && S_ISDIR(inner.st_mode);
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
  if (fstat(folderFd, &folderStatus) != 0) {
    close(folderFd);
    return fnfErr;
  }
  // The folder as Launch Services read it a moment ago, when it is this one
  // and unchanged; else it is read now.
  std::optional<OfferedListing> offered = TakeOfferedListing(folderStatus);
  // References name items by absolute, normalized paths, as FSPathMakeRef
  // makes them.
  std::string referenceFolder = filter != nullptr ? NormalizePath(target.c_str()) : std::string();
  VolumeListingScope scope;
  FolderListing listing(folderFd, folderStatus, target, referenceFolder);
  std::vector<NavItem> listed;
  auto consider = [&](const ListedEntry& entry) {
    // Invisible items, as the Finder hides them, unless asked for.
    std::string_view name = entry.name;
    if (name.empty() || (name[0] == '.' && !showHidden)) return;
    NavItem item;
    struct stat seen;
    bool complete = false;
    if (!listing.Describe(entry, &item, &seen, &complete)) return;
    if (filter != nullptr &&
        (referenceFolder.empty() || !listing.Shown(item, seen, complete, filter, clientData)))
      return;
    listed.push_back(std::move(item));
  };
  if (offered) {
    for (const OfferedListing::Entry& entry : offered->entries)
      consider({offered->NameOf(entry), entry.type, entry.inode, entry.inside});
    offered.reset();
  } else {
    host::FolderReader reader(folderFd);
    while (const struct dirent64* entry = reader.Next())
      consider({entry->d_name, entry->d_type, entry->d_ino});
  }
  close(folderFd);
  folder = target;
  items = SortedByName(std::move(listed));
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
