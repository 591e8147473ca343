// File references, folder IDs and volume numbers: the tables behind them.
#include "files/FileTable.h"

#include <unistd.h>

#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <random>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "CFURLInternal.h"

namespace {

constexpr UInt32 kRefMagic = 0x74624652;  // 'tbFR'
// The index of a listed item's reference, which has no table entry.
constexpr UInt32 kListedIndex = 0xFFFFFFFF;
constexpr UInt32 kFirstNodeID = 16;  // below it: the toolbox's fixed folder IDs
constexpr FSVolumeRefNum kFirstVolume = -100;

struct Node {
  std::string path;
  dev_t device;
  ino_t inode;
};

struct Volume {
  dev_t device;
  std::string path;
};

// One table for the process; entries live as long as it does, so a reference
// stays valid (as a path) however often it is copied.
struct Tables {
  std::mutex lock;
  UInt32 cookie;
  std::deque<std::string> paths;  // never moved: FileRefPath hands out their addresses
  // Keys view the strings of `paths`, which never move: one copy of each path.
  std::unordered_map<std::string_view, UInt32> pathIndex;
  std::map<std::pair<dev_t, ino_t>, UInt32> nodeIDs;
  std::unordered_map<UInt32, Node> nodes;
  std::vector<Volume> volumes;  // volume kFirstVolume - i
  UInt32 nextNodeID = kFirstNodeID;

  Tables() {
    // A reference made by another process, or left over in memory, does not
    // carry this process's cookie and is refused.
    std::random_device random;
    cookie = random() ^ static_cast<UInt32>(getpid());
  }
};

Tables& TheTables() {
  static Tables* tables = new Tables;  // never destroyed: calls may come at exit
  return *tables;
}

UInt32 Checksum(UInt32 index, UInt32 cookie) {
  UInt32 hash = 2166136261u;
  for (UInt32 word : {kRefMagic, index, cookie}) {
    for (int shift = 0; shift < 32; shift += 8) {
      hash ^= (word >> shift) & 0xFF;
      hash *= 16777619u;
    }
  }
  return hash;
}

void PutWord(UInt8* bytes, UInt32 word) {
  std::memcpy(bytes, &word, 4);
}
UInt32 GetWord(const UInt8* bytes) {
  UInt32 word;
  std::memcpy(&word, bytes, 4);
  return word;
}

}  // namespace

std::string NormalizePath(const char* path) {
  if (path == nullptr) return {};
  return host::NormalisePath(path).value_or(std::string());
}

std::string ParentPath(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos || slash == 0) return "/";
  return path.substr(0, slash);
}

std::string LeafName(const std::string& path) {
  if (path == "/") return "/";
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

void FileRefMake(const std::string& path, FSRef* ref) {
  Tables& tables = TheTables();
  UInt32 index;
  {
    std::lock_guard<std::mutex> guard(tables.lock);
    auto found = tables.pathIndex.find(path);
    if (found != tables.pathIndex.end()) {
      index = found->second;
    } else {
      index = static_cast<UInt32>(tables.paths.size());
      tables.paths.push_back(path);
      tables.pathIndex.emplace(std::string_view(tables.paths.back()), index);
    }
  }
  std::memset(ref, 0, sizeof *ref);
  PutWord(ref->hidden, kRefMagic);
  PutWord(ref->hidden + 4, index);
  PutWord(ref->hidden + 8, tables.cookie);
  PutWord(ref->hidden + 12, Checksum(index, tables.cookie));
}

namespace {

// The item being listed on this thread; its generation tells a reference to
// it from one to an item listed before.
struct Listed {
  bool active = false;
  UInt32 generation = 0;
  ListedItem item;
  // The reference made for it: the only one that names it, so that telling
  // it from a stale or forged one is one comparison (the filter asks for
  // every item it is shown, several times).
  FSRef made;
};

thread_local Listed tListed;

}  // namespace

void FileRefMakeListed(const ListedItem& item, FSRef* ref) {
  Tables& tables = TheTables();
  tListed.active = true;
  tListed.item = item;
  UInt32 generation = ++tListed.generation;
  std::memset(ref, 0, sizeof *ref);
  PutWord(ref->hidden, kRefMagic);
  PutWord(ref->hidden + 4, kListedIndex);
  PutWord(ref->hidden + 8, tables.cookie);
  PutWord(ref->hidden + 12, Checksum(kListedIndex, tables.cookie ^ generation));
  PutWord(ref->hidden + 16, generation);
  tListed.made = *ref;
}

void FileRefEndListed() {
  tListed.active = false;
  ++tListed.generation;
}

const ListedItem* FileRefListed(const FSRef* ref) {
  if (ref == nullptr || !tListed.active || GetWord(ref->hidden + 4) != kListedIndex) return nullptr;
  return std::memcmp(ref->hidden, tListed.made.hidden, sizeof ref->hidden) == 0 ? &tListed.item
                                                                                : nullptr;
}

const std::string* FileRefPath(const FSRef* ref) {
  if (ref == nullptr) return nullptr;
  Tables& tables = TheTables();
  UInt32 index = GetWord(ref->hidden + 4);
  if (index == kListedIndex) {
    const ListedItem* listed = FileRefListed(ref);
    return listed == nullptr ? nullptr : listed->path;
  }
  if (GetWord(ref->hidden) != kRefMagic || GetWord(ref->hidden + 8) != tables.cookie ||
      GetWord(ref->hidden + 12) != Checksum(index, tables.cookie)) {
    return nullptr;
  }
  static const UInt8 kZeros[sizeof ref->hidden - 16] = {};
  if (std::memcmp(ref->hidden + 16, kZeros, sizeof kZeros) != 0) return nullptr;
  std::lock_guard<std::mutex> guard(tables.lock);
  if (index >= tables.paths.size()) return nullptr;
  return &tables.paths[index];
}

bool FileRefGetPath(const FSRef* ref, std::string* path) {
  const std::string* stored = FileRefPath(ref);
  if (stored == nullptr) return false;
  *path = *stored;
  return true;
}

namespace {

struct NotedStatus {
  bool set = false;
  UInt8 key[16];  // the reference's identifying words
  struct stat status;
  CFURLRef seenBy = nullptr;  // not retained: the note lapses when it goes
  std::string seenPath;
};

thread_local NotedStatus tNoted;

// The URL is still the one whose look was noted: alive, of the same path,
// and holding the same look (another URL made at its address since holds
// a look of its own, which would do as well).
bool StillSeenBy(const NotedStatus& noted) {
  if (!host::IsObject(noted.seenBy) || CFGetTypeID(noted.seenBy) != CFURLGetTypeID()) return false;
  const struct stat* seen = host::URLSeenStatus(noted.seenBy);
  const char* path = host::URLGetPOSIXPath(noted.seenBy);
  return seen != nullptr && path != nullptr && noted.seenPath == path &&
         seen->st_dev == noted.status.st_dev && seen->st_ino == noted.status.st_ino &&
         seen->st_mode == noted.status.st_mode;
}

}  // namespace

void FileRefNoteStatus(const FSRef* ref, const struct stat* status, CFURLRef seenBy) {
  tNoted.set = ref != nullptr && status != nullptr;
  tNoted.seenBy = nullptr;
  if (!tNoted.set) return;
  std::memcpy(tNoted.key, ref->hidden, sizeof tNoted.key);
  tNoted.status = *status;
  if (seenBy != nullptr) {
    const char* path = host::URLGetPOSIXPath(seenBy);
    tNoted.seenBy = seenBy;
    tNoted.seenPath = path != nullptr ? path : "";
  }
}

bool FileRefNotedStatus(const FSRef* ref, struct stat* status) {
  if (!tNoted.set || ref == nullptr || std::memcmp(tNoted.key, ref->hidden, sizeof tNoted.key) != 0)
    return false;
  if (tNoted.seenBy != nullptr && !StillSeenBy(tNoted)) {
    tNoted.set = false;
    tNoted.seenBy = nullptr;
    return false;
  }
  *status = tNoted.status;
  return true;
}

UInt32 NodeIDFor(const struct stat& status, const std::string& path) {
  if (path == "/") return fsRtDirID;
  Tables& tables = TheTables();
  std::lock_guard<std::mutex> guard(tables.lock);
  auto key = std::make_pair(status.st_dev, status.st_ino);
  auto found = tables.nodeIDs.find(key);
  UInt32 id;
  if (found != tables.nodeIDs.end()) {
    id = found->second;
  } else {
    id = tables.nextNodeID++;
    tables.nodeIDs.emplace(key, id);
  }
  // The item may have moved since it was last seen: remember where it is now.
  tables.nodes[id] = Node{path, status.st_dev, status.st_ino};
  return id;
}

OSErr FolderPathForID(UInt32 folderID, std::string* path) {
  if (folderID == fsRtDirID) {
    *path = "/";
    return noErr;
  }
  Node node;
  {
    Tables& tables = TheTables();
    std::lock_guard<std::mutex> guard(tables.lock);
    auto found = tables.nodes.find(folderID);
    if (found == tables.nodes.end()) return dirNFErr;
    node = found->second;
  }
  struct stat status;
  if (stat(node.path.c_str(), &status) != 0 || !S_ISDIR(status.st_mode) ||
      status.st_dev != node.device || status.st_ino != node.inode) {
    return dirNFErr;
  }
  *path = node.path;
  return noErr;
}

FSVolumeRefNum VolumeForDevice(dev_t device, std::string_view path) {
  Tables& tables = TheTables();
  std::lock_guard<std::mutex> guard(tables.lock);
  for (size_t i = 0; i < tables.volumes.size(); ++i) {
    if (tables.volumes[i].device == device) {
      // Asked for every item a listing shows: most often the same folder again.
      if (tables.volumes[i].path != path) tables.volumes[i].path.assign(path);
      return static_cast<FSVolumeRefNum>(kFirstVolume - static_cast<int>(i));
    }
  }
  tables.volumes.push_back(Volume{device, std::string(path)});
  return static_cast<FSVolumeRefNum>(kFirstVolume - static_cast<int>(tables.volumes.size() - 1));
}

FSVolumeRefNum VolumeForItem(const struct stat& status, const std::string& path) {
  // The folder is what the volume's later statvfs looks at: a link or file
  // could be gone by then, and a link would be followed to another device.
  if (S_ISDIR(status.st_mode)) return VolumeForDevice(status.st_dev, path);
  size_t slash = path.rfind('/');
  std::string_view parent = slash == std::string::npos || slash == 0
                                ? std::string_view("/")
                                : std::string_view(path).substr(0, slash);
  return VolumeForDevice(status.st_dev, parent);
}

OSErr VolumeLookup(FSVolumeRefNum volume, dev_t* device, std::string* pathOnIt) {
  Tables& tables = TheTables();
  std::lock_guard<std::mutex> guard(tables.lock);
  int index = kFirstVolume - volume;
  if (index < 0 || index >= static_cast<int>(tables.volumes.size())) return nsvErr;
  if (device != nullptr) *device = tables.volumes[index].device;
  if (pathOnIt != nullptr) *pathOnIt = tables.volumes[index].path;
  return noErr;
}

OSErr FolderIdentify(const std::string& path, FSVolumeRefNum* volume, SInt32* folderID) {
  struct stat status;
  if (stat(path.c_str(), &status) != 0) return fnfErr;
  if (!S_ISDIR(status.st_mode)) return dirNFErr;
  if (volume != nullptr) *volume = VolumeForDevice(status.st_dev, path);
  if (folderID != nullptr) *folderID = static_cast<SInt32>(NodeIDFor(status, path));
  return noErr;
}
