// Catalog information, FSSpecs and path conversion.
#include <Carbon/Files.h>
#include <dirent.h>
#include <sys/stat.h>

#include <cstring>
#include <string>

#include "Faults.h"
#include "Unicode.h"
#include "files/FileTable.h"

namespace {

// Seconds between 1904-01-01 and 1970-01-01.
constexpr SInt64 kMacEpochOffset = 2082844800;

// Rebases a Unix time to seconds since 1904 and splits them into a high 16-bit and a low 32-bit
// part. For example, tv_sec 2212122496 becomes 4294967296, stored as highSeconds 1 and lowSeconds
// 0.
UTCDateTime DateFrom(const struct timespec& time) {
  UTCDateTime date;
  SInt64 seconds = time.tv_sec + kMacEpochOffset;
  // A time before 1904 is held at zero; shifted and cast while negative, it would come out as a
  // date far in the future.
  if (seconds < 0) seconds = 0;
  date.highSeconds = static_cast<UInt16>(seconds >> 32);
  date.lowSeconds = static_cast<UInt32>(seconds);
  // The fraction counts 1/65536ths of a second: 500000000 ns gives 32768, and 999999999 ns gives
  // 65535, so it always fits. The widening comes before the shift, which would overflow a 32-bit
  // long.
  date.fraction = static_cast<UInt16>((static_cast<SInt64>(time.tv_nsec) << 16) / 1000000000);
  return date;
}

// The parent folder's ID, fsRtParID for the root.
UInt32 ParentIDOf(const std::string& path) {
  if (path == "/") return fsRtParID;
  std::string parent = ParentPath(path);
  struct stat status;
  // An unreadable parent gives 0 rather than an error, and callers store that value as it is.
  if (stat(parent.c_str(), &status) != 0) return 0;
  return NodeIDFor(status, parent);
}

OSErr SpecFill(FSVolumeRefNum volume, UInt32 parentID, const std::string& name, FSSpec* fileSpec) {
  // The limit is in bytes, not characters, since the name field holds one length byte and 63 bytes
  // of text: 32 two-byte UTF-8 characters are already too long. Nothing has been written to the
  // FSSpec at this point.
  if (name.size() > 63) return bdNamErr;
  std::memset(fileSpec, 0, sizeof *fileSpec);
  fileSpec->vRefNum = volume;
  fileSpec->parID = static_cast<SInt32>(parentID);
  fileSpec->name[0] = static_cast<unsigned char>(name.size());
  std::memcpy(fileSpec->name + 1, name.data(), name.size());
  return noErr;
}

// The path an FSSpec describes; the root is {volume, fsRtParID, "/"}.
OSErr SpecPath(SInt32 parID, const unsigned char* name, std::string* path) {
  // The name is a Pascal string: its first byte is the length and no terminator is expected.
  std::string leaf(reinterpret_cast<const char*>(name + 1), name[0]);
  if (parID == fsRtParID) {
    if (leaf != "/") return fnfErr;
    *path = "/";
    return noErr;
  }
  // The leaf must name one item directly inside the folder. A slash or a dot name would lead
  // elsewhere, and an embedded NUL would cut the path short once it is passed on as a C string.
  if (leaf.empty() || leaf == "." || leaf == ".." || leaf.find('/') != std::string::npos ||
      leaf.find('\0') != std::string::npos) {
    return bdNamErr;
  }
  std::string folder;
  // A parent ID of 0 stands for the current directory; any other ID has to be known to the file
  // table.
  if (parID == 0) {
    folder = NormalizePath(".");
    if (folder.empty()) return dirNFErr;
  } else if (OSErr status = FolderPathForID(static_cast<UInt32>(parID), &folder)) {
    return status;
  }
  *path = folder == "/" ? "/" + leaf : folder + "/" + leaf;
  return noErr;
}

// Dot files are counted, only "." and ".." are not. A folder that cannot be opened counts as
// empty.
UInt32 CountEntries(const std::string& path) {
  DIR* dir = opendir(path.c_str());
  if (dir == nullptr) return 0;
  UInt32 count = 0;
  while (struct dirent* entry = readdir(dir)) {
    if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) ++count;
  }
  closedir(dir);
  return count;
}

}  // namespace

void NameToUnicode(const std::string& name, HFSUniStr255* out) {
  UInt16 length = 0;
  auto put = [&](UInt32 code) {
    // Code points beyond 16 bits become a surrogate pair: 0x1F600 less 0x10000 is 0xF600, which
    // gives 0xD83D and 0xDE00.
    if (code >= 0x10000) {
      // A pair is stored whole or dropped, so the name never ends in half of one. Whatever doesn't
      // fit in 255 units is left out without an error.
      if (length + 2 > 255) return;
      code -= 0x10000;
      out->unicode[length++] = static_cast<UniChar>(0xD800 + (code >> 10));
      out->unicode[length++] = static_cast<UniChar>(0xDC00 + (code & 0x3FF));
    } else if (length < 255) {
      out->unicode[length++] = static_cast<UniChar>(code);
    }
  };
  // The loop has no step of its own and relies on the decoder to move offset forward.
  for (size_t offset = 0; offset < name.size();) put(host::DecodeUTF8Lenient(name, offset));
  out->length = length;
}

OSErr SpecForPath(const std::string& path, FSSpec* fileSpec) {
  struct stat status;
  // A symbolic link is described as itself, not as its target.
  if (lstat(path.c_str(), &status) != 0) return fnfErr;
  return SpecFill(VolumeForItem(status, path), ParentIDOf(path), LeafName(path), fileSpec);
}

OSErr FSGetCatalogInfo(const FSRef* ref, FSCatalogInfoBitmap whichInfo, FSCatalogInfo* catalogInfo,
                       HFSUniStr255* outName, FSSpecPtr fsSpec, FSRef* parentRef) {
  if (OSStatus s = FaultCheck("FSGetCatalogInfo")) return static_cast<OSErr>(s);
  const ListedItem* listed = FileRefListed(ref);
  const std::string* stored = listed != nullptr ? listed->path : FileRefPath(ref);
  if (stored == nullptr) return paramErr;
  const std::string& path = *stored;
  // An item being listed is answered from what its lister knows, unless a
  // question needs more of its status than the listing gave.
  constexpr FSCatalogInfoBitmap kNeedsWholeStatus = kFSCatInfoContentMod | kFSCatInfoAttrMod |
                                                    kFSCatInfoAccessDate | kFSCatInfoPermissions |
                                                    kFSCatInfoDataSizes;
  // Only these fields call for the whole status; type, node ID and names can be answered from an
  // incomplete listing.
  bool needsWhole = catalogInfo != nullptr && (whichInfo & kNeedsWholeStatus) != 0;
  struct stat status;
  FSVolumeRefNum volume = 0;
  if (listed != nullptr && (listed->complete || !needsWhole)) {
    status = listed->status;
    volume = listed->volume;
  } else if (!FileRefNotedStatus(ref, &status) && lstat(path.c_str(), &status) != 0) {
    return fnfErr;
  }
  // Zero means that no listing supplied the volume, so it is worked out from the status.
  if (volume == 0) volume = VolumeForItem(status, path);
  bool isFolder = S_ISDIR(status.st_mode);

  if (fsSpec != nullptr) {
    // A name over 63 bytes ends the call here, before any catalog field, outName or parentRef is
    // filled in.
    if (OSErr error = SpecFill(volume, ParentIDOf(path), LeafName(path), fsSpec)) return error;
  }
  if (catalogInfo != nullptr) {
    // Only fields whose bit is set are written; the rest keep what the caller had there.
    if (whichInfo & kFSCatInfoNodeFlags)
      catalogInfo->nodeFlags = isFolder ? kFSNodeIsDirectoryMask : 0;
    if (whichInfo & kFSCatInfoVolume) catalogInfo->volume = volume;
    if (whichInfo & kFSCatInfoParentDirID) catalogInfo->parentDirID = ParentIDOf(path);
    if (whichInfo & kFSCatInfoNodeID) catalogInfo->nodeID = NodeIDFor(status, path);
    if (whichInfo & kFSCatInfoContentMod) catalogInfo->contentModDate = DateFrom(status.st_mtim);
    if (whichInfo & kFSCatInfoAttrMod) catalogInfo->attributeModDate = DateFrom(status.st_ctim);
    if (whichInfo & kFSCatInfoAccessDate) catalogInfo->accessDate = DateFrom(status.st_atim);
    if (whichInfo & kFSCatInfoPermissions) {
      catalogInfo->permissions[0] = status.st_uid;
      catalogInfo->permissions[1] = status.st_gid;
      catalogInfo->permissions[2] = status.st_mode;
      catalogInfo->permissions[3] = 0;
    }
    if (whichInfo & kFSCatInfoDataSizes) {
      catalogInfo->dataLogicalSize = isFolder ? 0 : static_cast<UInt64>(status.st_size);
      // st_blocks counts units of 512 bytes, so 8 blocks are 4096 bytes, whatever the logical
      // size.
      catalogInfo->dataPhysicalSize = static_cast<UInt64>(status.st_blocks) * 512;
    }
    // This reads through the whole folder, so its cost grows with the number of entries.
    if (whichInfo & kFSCatInfoValence) catalogInfo->valence = isFolder ? CountEntries(path) : 0;
  }
  if (outName != nullptr) NameToUnicode(LeafName(path), outName);
  if (parentRef != nullptr) {
    // The root has no parent to refer to, so the reference is cleared instead.
    if (path == "/") {
      std::memset(parentRef, 0, sizeof *parentRef);
    } else {
      FileRefMake(ParentPath(path), parentRef);
    }
  }
  return noErr;
}

OSErr FSMakeFSSpec(FSVolumeRefNum vRefNum, SInt32 dirID, ConstStr255Param fileName,
                   FSSpec* fileSpec) {
  if (OSStatus s = FaultCheck("FSMakeFSSpec")) return static_cast<OSErr>(s);
  if (fileSpec == nullptr) return paramErr;
  // The volume number is only checked for validity; the one stored in the result comes from the
  // folder's device.
  if (vRefNum != 0) {
    if (OSErr error = VolumeLookup(vRefNum, nullptr, nullptr)) return error;
  }
  bool emptyName = fileName == nullptr || fileName[0] == 0;
  if (emptyName) {
    // The folder itself, described as its parent holds it.
    std::string folder;
    if (dirID == 0) {
      folder = NormalizePath(".");
      if (folder.empty()) return dirNFErr;
    } else if (OSErr error = FolderPathForID(static_cast<UInt32>(dirID), &folder)) {
      return error;
    }
    struct stat status;
    if (stat(folder.c_str(), &status) != 0) return dirNFErr;
    return SpecFill(VolumeForDevice(status.st_dev, folder), ParentIDOf(folder), LeafName(folder),
                    fileSpec);
  }
  if (fileName[0] > 63) return bdNamErr;
  std::string path;
  if (OSErr error = SpecPath(dirID, fileName, &path)) return error;
  std::string folder = ParentPath(path);
  struct stat folderStatus;
  if (stat(folder.c_str(), &folderStatus) != 0) return dirNFErr;
  UInt32 parentID = path == "/" ? UInt32{fsRtParID} : NodeIDFor(folderStatus, folder);
  std::string leaf(reinterpret_cast<const char*>(fileName + 1), fileName[0]);
  if (OSErr error =
          SpecFill(VolumeForDevice(folderStatus.st_dev, folder), parentID, leaf, fileSpec)) {
    return error;
  }
  struct stat status;
  // The FSSpec is already filled in by now, so fnfErr still leaves the caller a usable description
  // of an item yet to be created.
  if (lstat(path.c_str(), &status) != 0) return fnfErr;
  return noErr;
}

OSErr FSpMakeFSRef(const FSSpec* source, FSRef* newRef) {
  if (OSStatus s = FaultCheck("FSpMakeFSRef")) return static_cast<OSErr>(s);
  if (source == nullptr || newRef == nullptr) return paramErr;
  std::string path;
  if (OSErr error = SpecPath(source->parID, source->name, &path)) return error;
  struct stat status;
  if (lstat(path.c_str(), &status) != 0) return fnfErr;
  FileRefMake(path, newRef);
  return noErr;
}

OSStatus FSPathMakeRef(const UInt8* path, FSRef* ref, Boolean* isDirectory) {
  if (OSStatus s = FaultCheck("FSPathMakeRef")) return s;
  if (path == nullptr || ref == nullptr) return paramErr;
  std::string normalized = NormalizePath(reinterpret_cast<const char*>(path));
  if (normalized.empty()) return fnfErr;
  struct stat status;
  // A link at the end of the path is not followed, so a link to a folder reports isDirectory as
  // false.
  if (lstat(normalized.c_str(), &status) != 0) return fnfErr;
  FileRefMake(normalized, ref);
  if (isDirectory != nullptr) *isDirectory = S_ISDIR(status.st_mode);
  return noErr;
}

OSStatus FSRefMakePath(const FSRef* ref, UInt8* path, UInt32 maxPathSize) {
  if (OSStatus s = FaultCheck("FSRefMakePath")) return s;
  std::string stored;
  if (path == nullptr || !FileRefGetPath(ref, &stored)) return paramErr;
  // The terminator needs room too: a path of 10 bytes takes a buffer of 11. A shorter buffer is
  // left untouched.
  if (stored.size() + 1 > maxPathSize) return paramErr;
  std::memcpy(path, stored.c_str(), stored.size() + 1);
  return noErr;
}

OSErr FSCompareFSRefs(const FSRef* ref1, const FSRef* ref2) {
  if (OSStatus s = FaultCheck("FSCompareFSRefs")) return static_cast<OSErr>(s);
  std::string path1, path2;
  if (!FileRefGetPath(ref1, &path1) || !FileRefGetPath(ref2, &path2)) return paramErr;
  // Equal paths match without a look at the disk, even if the item is gone.
  if (path1 == path2) return noErr;
  struct stat status1, status2;
  // Different paths still match when they reach the same inode on the same device, as hard links
  // do. If either item can't be read, the two count as different.
  if (lstat(path1.c_str(), &status1) == 0 && lstat(path2.c_str(), &status2) == 0 &&
      status1.st_dev == status2.st_dev && status1.st_ino == status2.st_ino) {
    return noErr;
  }
  return diffRefNumErr;
}
