// File Manager: file references, catalog and volume information, file
// FSSpecs, and aliases (which are symbolic links here).
//
// An FSRef names an item by its absolute path in a table of this process; a
// reference that the table did not make is detected and refused (paramErr),
// never followed. Folder IDs and volume reference numbers are likewise handed
// out by this process: a folder ID names one folder (by device and inode)
// whatever volume number comes with it, and volume numbers stand for devices.
#pragma once

#include <CoreFoundation/CFURL.h>
#include <MacTypes.h>

typedef SInt16 FSVolumeRefNum;
typedef UInt32 FSCatalogInfoBitmap;
typedef UInt32 FSVolumeInfoBitmap;
typedef UInt32 TextEncoding;

enum {
  bdNamErr = -37,  // a name that an FSSpec cannot hold (longer than 63 bytes)
  fsRtParID = 1,   // the parent of a volume's root folder
  fsRtDirID = 2,
};

#pragma pack(push, 2)

struct FSRef {
  UInt8 hidden[80];
};
typedef FSRef* FSRefPtr;

struct FSSpec {
  FSVolumeRefNum vRefNum;
  SInt32 parID;
  Str63 name;  // bytes of the file name as the file system has them
};
typedef FSSpec* FSSpecPtr;

struct HFSUniStr255 {
  UInt16 length;
  UniChar unicode[255];
};

// Seconds since 1904-01-01 UTC (48 bits) and a fraction of 1/65536 second.
struct UTCDateTime {
  UInt16 highSeconds;
  UInt32 lowSeconds;
  UInt16 fraction;
};

struct FSCatalogInfo {
  UInt16 nodeFlags;
  FSVolumeRefNum volume;
  UInt32 parentDirID;
  UInt32 nodeID;
  UInt8 sharingFlags;
  UInt8 userPrivileges;
  UInt8 reserved1;
  UInt8 reserved2;
  UTCDateTime createDate;
  UTCDateTime contentModDate;
  UTCDateTime attributeModDate;
  UTCDateTime accessDate;
  UTCDateTime backupDate;
  UInt32 permissions[4];  // owner, group, mode, 0
  UInt8 finderInfo[16];
  UInt8 extFinderInfo[16];
  UInt64 dataLogicalSize;
  UInt64 dataPhysicalSize;
  UInt64 rsrcLogicalSize;
  UInt64 rsrcPhysicalSize;
  UInt32 valence;  // entries of a folder
  TextEncoding textEncodingHint;
};

struct FSVolumeInfo {
  UTCDateTime createDate;
  UTCDateTime modifyDate;
  UTCDateTime backupDate;
  UTCDateTime checkedDate;
  UInt32 fileCount;
  UInt32 folderCount;
  UInt32 totalBlocks;
  UInt32 freeBlocks;
  UInt32 blockSize;
  UInt64 totalBytes;
  UInt64 freeBytes;
  UInt32 nextAllocation;
  UInt32 rsrcClumpSize;
  UInt32 dataClumpSize;
  UInt32 nextCatalogID;
  UInt8 finderInfo[32];
  UInt16 flags;
  UInt16 filesystemID;
  UInt16 signature;
  UInt16 driveNumber;
  SInt16 driverRefNum;
};

#pragma pack(pop)

static_assert(sizeof(FSRef) == 80);
static_assert(sizeof(FSSpec) == 70);
static_assert(sizeof(FSCatalogInfo) == 144);
static_assert(sizeof(FSVolumeInfo) == 126);

enum {
  kFSCatInfoNone = 0,
  kFSCatInfoNodeFlags = 0x00000002,
  kFSCatInfoVolume = 0x00000004,
  kFSCatInfoParentDirID = 0x00000008,
  kFSCatInfoNodeID = 0x00000010,
  kFSCatInfoContentMod = 0x00000040,
  kFSCatInfoAttrMod = 0x00000080,
  kFSCatInfoAccessDate = 0x00000100,
  kFSCatInfoPermissions = 0x00000400,
  kFSCatInfoValence = 0x00002000,
  kFSCatInfoDataSizes = 0x00004000,
};

enum {
  kFSNodeLockedMask = 0x0001,
  kFSNodeIsDirectoryMask = 0x0010,
};

enum {
  kFSVolInfoNone = 0,
  kFSVolInfoSizes = 0x0040,
  kFSVolInfoBlocks = 0x0080,
  kFSVolInfoFlags = 0x2000,
};

enum {
  kFSVolFlagHardwareLockedMask = 0x0080,
  kFSVolFlagSoftwareLockedMask = 0x8000,  // the file system is mounted read-only
};

// Fills what whichInfo asks for; the item must exist (it is not followed when
// it is a symbolic link), else fnfErr. The volume and parent folder ID of the
// root folder "/" are its own volume and fsRtParID. outName is for display: a
// byte that is not UTF-8 shows as U+FFFD. fsSpec fails with bdNamErr for a
// name longer than 63 bytes. Any output may be null.
OSErr FSGetCatalogInfo(const FSRef* ref, FSCatalogInfoBitmap whichInfo, FSCatalogInfo* catalogInfo,
                       HFSUniStr255* outName, FSSpecPtr fsSpec, FSRef* parentRef);

// Only volumeIndex 0 (the volume given) is supported. The flags come from a
// cache per device, refreshed when the system's mount table changes.
OSErr FSGetVolumeInfo(FSVolumeRefNum volume, ItemCount volumeIndex, FSVolumeRefNum* actualVolume,
                      FSVolumeInfoBitmap whichInfo, FSVolumeInfo* info, HFSUniStr255* volumeName,
                      FSRef* rootDirectory);

// An empty name describes the folder dirID itself; a name describes the item
// of that name in it. Folder ID 0 is the current directory. The FSSpec
// is filled even when the item does not exist, which answers fnfErr.
OSErr FSMakeFSSpec(FSVolumeRefNum vRefNum, SInt32 dirID, ConstStr255Param fileName,
                   FSSpec* fileSpec);
OSErr FSpMakeFSRef(const FSSpec* source, FSRef* newRef);

// Paths are bytes; a relative one is taken from the current directory. The
// item must exist; a symbolic link at its end is not followed.
OSStatus FSPathMakeRef(const UInt8* path, FSRef* ref, Boolean* isDirectory);
// The absolute path, NUL-terminated; paramErr when it does not fit.
OSStatus FSRefMakePath(const FSRef* ref, UInt8* path, UInt32 maxPathSize);
// noErr when both name the same item, diffRefNumErr (-1302) otherwise.
OSErr FSCompareFSRefs(const FSRef* ref1, const FSRef* ref2);
inline constexpr OSStatus diffRefNumErr = -1302;

// Symbolic links are the aliases. An item that is no link passes unchanged
// (wasAliased false). A link is resolved by one step, or, with
// resolveAliasChains, until the target is no link. A target that is missing
// answers fnfErr and leaves theRef unchanged. targetIsFolder tells whether the
// result is a folder (a link, as an alias file, is not).
OSErr FSResolveAliasFile(FSRef* theRef, Boolean resolveAliasChains, Boolean* targetIsFolder,
                         Boolean* wasAliased);

// False when the URL is no file URL or the file system cannot reach the item.
Boolean CFURLGetFSRef(CFURLRef url, FSRef* fsRef);
// Null when the reference is not valid or its path is not valid UTF-8; a
// folder gets a directory URL.
CFURLRef CFURLCreateFromFSRef(CFAllocatorRef allocator, const FSRef* fsRef);
