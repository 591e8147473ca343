// Volume information. The choose dialog asks for every item it lists, so the
// flags are kept per device and read again only when the mount table changes.
#include "files/Volumes.h"

#include <Carbon/Files.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include "Faults.h"
#include "files/FileTable.h"

namespace {

struct FlagsCache {
  std::mutex lock;
  std::map<dev_t, UInt16> flags;
  std::map<dev_t, bool> lockedForTesting;  // kept across mount table changes
  long reads = 0;
  int mounts = -1;  // /proc/self/mounts, which signals POLLPRI when the table changes
  // Where something is mounted, as the table read last says; read again
  // when the table changes.
  bool mountPointsRead = false;
  std::vector<std::string> mountPoints;
};

FlagsCache& TheCache() {
  static FlagsCache* cache = new FlagsCache;
  return *cache;
}

// The listing under way on this thread, if any: whether it has looked at the
// mount table yet, the devices it has found present (a listing meets few),
// and the flags of the volume it was last asked about.
struct Listing {
  int depth = 0;
  bool mountsChecked = false;
  dev_t present[8];
  int presentCount = 0;
  FSVolumeRefNum lastVolume = 0;
  UInt16 lastFlags = 0;

  bool IsPresent(dev_t device) const {
    for (int i = 0; i < presentCount; ++i) {
      if (present[i] == device) return true;
    }
    return false;
  }
  void NotePresent(dev_t device) {
    if (depth > 0 && presentCount < 8) present[presentCount++] = device;
  }
};

thread_local Listing tListing;

void DropIfMountsChanged(FlagsCache& cache) {
  if (cache.mounts < 0) {
    cache.mounts = open("/proc/self/mounts", O_RDONLY | O_CLOEXEC);
    if (cache.mounts < 0) {
      // No way to notice changes: do not keep anything.
      cache.flags.clear();
      cache.mountPointsRead = false;
      return;
    }
    struct pollfd first = {cache.mounts, POLLPRI, 0};
    poll(&first, 1, 0);  // takes in the present state of the table
    return;
  }
  struct pollfd watch = {cache.mounts, POLLPRI, 0};
  if (poll(&watch, 1, 0) > 0 && (watch.revents & (POLLPRI | POLLERR))) {
    cache.flags.clear();
    cache.mountPointsRead = false;
  }
}

// The mount table's second field: a path with space, tab, newline and
// backslash written as octal escapes.
std::string Unescaped(const std::string& field) {
  std::string path;
  for (size_t i = 0; i < field.size(); ++i) {
    auto octal = [&](size_t at) { return field[at] >= '0' && field[at] <= '7'; };
    if (field[i] == '\\' && i + 3 < field.size() && field[i + 1] <= '3' && octal(i + 1) &&
        octal(i + 2) && octal(i + 3)) {
      path += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 +
                                (field[i + 3] - '0'));
      i += 3;
    } else {
      path += field[i];
    }
  }
  return path;
}

// Reads where things are mounted from the table at fd; false when it
// cannot be read.
bool ReadMountPoints(int fd, std::vector<std::string>* points) {
  std::string table;
  char buffer[8192];
  if (lseek(fd, 0, SEEK_SET) != 0) return false;
  for (;;) {
    ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0) return false;
    if (got == 0) break;
    table.append(buffer, static_cast<size_t>(got));
  }
  points->clear();
  size_t line = 0;
  while (line < table.size()) {
    size_t end = table.find('\n', line);
    if (end == std::string::npos) end = table.size();
    size_t first = table.find(' ', line);
    if (first != std::string::npos && first < end) {
      size_t second = table.find(' ', first + 1);
      if (second == std::string::npos || second > end) second = end;
      points->push_back(Unescaped(table.substr(first + 1, second - first - 1)));
    }
    line = end + 1;
  }
  return true;
}

// The flags of the volume on device; folder (on it) is looked up from the
// volume number when it is empty and the flags must be read.
OSErr VolumeFlags(FSVolumeRefNum volume, dev_t device, std::string& folder, UInt16* flags) {
  FlagsCache& cache = TheCache();
  std::lock_guard<std::mutex> guard(cache.lock);
  if (tListing.depth == 0 || !tListing.mountsChecked) DropIfMountsChanged(cache);
  if (tListing.depth > 0) tListing.mountsChecked = true;
  auto forced = cache.lockedForTesting.find(device);
  if (forced != cache.lockedForTesting.end()) {
    *flags = forced->second ? kFSVolFlagSoftwareLockedMask : 0;
    return noErr;
  }
  auto found = cache.flags.find(device);
  if (found != cache.flags.end()) {
    *flags = found->second;
    return noErr;
  }
  if (folder.empty() && VolumeLookup(volume, nullptr, &folder) != noErr) return nsvErr;
  struct statvfs info;
  ++cache.reads;
  if (statvfs(folder.c_str(), &info) != 0) return nsvErr;
  *flags = (info.f_flag & ST_RDONLY) ? kFSVolFlagSoftwareLockedMask : 0;
  cache.flags[device] = *flags;
  return noErr;
}

// The volume's root: the highest folder above folder on the same device.
std::string MountRoot(dev_t device, const std::string& folder) {
  std::string root = folder;
  while (root != "/") {
    std::string parent = ParentPath(root);
    struct stat status;
    if (stat(parent.c_str(), &status) != 0 || status.st_dev != device) break;
    root = parent;
  }
  return root;
}

}  // namespace

VolumeListingScope::VolumeListingScope() : mOuterDepth(tListing.depth) {
  if (tListing.depth++ == 0) {
    tListing.mountsChecked = false;
    tListing.presentCount = 0;
    tListing.lastVolume = 0;
  }
}

std::vector<std::string> VolumeMountPointsIn(const std::string& folder) {
  FlagsCache& cache = TheCache();
  std::lock_guard<std::mutex> guard(cache.lock);
  if (tListing.depth == 0 || !tListing.mountsChecked) DropIfMountsChanged(cache);
  if (tListing.depth > 0) tListing.mountsChecked = true;
  if (!cache.mountPointsRead) {
    // Without the table nothing is known to be mounted here: every item
    // of the folder is then taken to be on the folder's volume.
    cache.mountPointsRead = cache.mounts >= 0 && ReadMountPoints(cache.mounts, &cache.mountPoints);
    if (!cache.mountPointsRead) cache.mountPoints.clear();
  }
  std::vector<std::string> names;
  for (const std::string& point : cache.mountPoints) {
    if (point != "/" && ParentPath(point) == folder) names.push_back(LeafName(point));
  }
  return names;
}

VolumeListingScope::~VolumeListingScope() {
  tListing.depth = mOuterDepth;
}

long VolumeFlagsReadCount() {
  FlagsCache& cache = TheCache();
  std::lock_guard<std::mutex> guard(cache.lock);
  return cache.reads;
}

bool VolumeSetLockedForTesting(const char* folder, bool locked) {
  struct stat status;
  if (folder == nullptr || stat(folder, &status) != 0) return false;
  FlagsCache& cache = TheCache();
  std::lock_guard<std::mutex> guard(cache.lock);
  if (locked) {
    cache.lockedForTesting[status.st_dev] = true;
  } else {
    cache.lockedForTesting.erase(status.st_dev);
  }
  return true;
}

OSErr FSGetVolumeInfo(FSVolumeRefNum volume, ItemCount volumeIndex, FSVolumeRefNum* actualVolume,
                      FSVolumeInfoBitmap whichInfo, FSVolumeInfo* info, HFSUniStr255* volumeName,
                      FSRef* rootDirectory) {
  if (OSStatus s = FaultCheck("FSGetVolumeInfo")) return static_cast<OSErr>(s);
  // Volumes are not listed by index: the walk ends at once.
  if (volumeIndex != 0) return nsvErr;
  bool flagsOnly = (info == nullptr || (whichInfo & (kFSVolInfoSizes | kFSVolInfoBlocks)) == 0) &&
                   volumeName == nullptr && rootDirectory == nullptr;
  // A listing asks the same volume's flags of every item: the last answer
  // stands for the listing, without a lock.
  if (tListing.depth > 0 && flagsOnly && volume != 0 && volume == tListing.lastVolume) {
    if (info != nullptr && (whichInfo & kFSVolInfoFlags)) info->flags = tListing.lastFlags;
    if (actualVolume != nullptr) *actualVolume = volume;
    return noErr;
  }
  dev_t device;
  std::string folder;
  // A listing that has found the device present needs the folder only to
  // read flags not yet kept.
  if (OSErr error = VolumeLookup(volume, &device, nullptr)) return error;
  bool present = tListing.IsPresent(device);
  if (!present || !flagsOnly) {
    if (OSErr error = VolumeLookup(volume, &device, &folder)) return error;
  }
  if (!present) {
    struct stat status;
    if (stat(folder.c_str(), &status) != 0 || status.st_dev != device) return nsvErr;
    tListing.NotePresent(device);
  }

  if (info != nullptr) {
    if (whichInfo & kFSVolInfoFlags) {
      if (OSErr error = VolumeFlags(volume, device, folder, &info->flags)) return error;
      if (tListing.depth > 0 && flagsOnly) {
        tListing.lastVolume = volume;
        tListing.lastFlags = info->flags;
      }
    }
    if (whichInfo & (kFSVolInfoSizes | kFSVolInfoBlocks)) {
      struct statvfs space;
      if (statvfs(folder.c_str(), &space) != 0) return nsvErr;
      if (whichInfo & kFSVolInfoSizes) {
        info->totalBytes = static_cast<UInt64>(space.f_blocks) * space.f_frsize;
        info->freeBytes = static_cast<UInt64>(space.f_bavail) * space.f_frsize;
      }
      if (whichInfo & kFSVolInfoBlocks) {
        info->blockSize = static_cast<UInt32>(space.f_frsize);
        info->totalBlocks = static_cast<UInt32>(space.f_blocks);
        info->freeBlocks = static_cast<UInt32>(space.f_bavail);
      }
    }
  }
  if (actualVolume != nullptr) *actualVolume = volume;
  if (volumeName != nullptr || rootDirectory != nullptr) {
    std::string root = MountRoot(device, folder);
    if (rootDirectory != nullptr) FileRefMake(root, rootDirectory);
    if (volumeName != nullptr) {
      NameToUnicode(LeafName(root), volumeName);
    }
  }
  return noErr;
}
