// The tables behind file references, folder IDs and volume numbers, shared by
// the File, Folder and Alias Managers and by Launch Services.
#pragma once

#include <Carbon/Files.h>
#include <CoreFoundation/CFURL.h>
#include <sys/stat.h>

#include <string>
#include <string_view>

// An absolute path with "." and ".." and repeated or trailing '/' taken out,
// without following links; a relative one is taken from the current
// directory. Empty when path is null or empty or the current directory
// cannot be had.
std::string NormalizePath(const char* path);
// The folder that holds path ("/" for "/" itself) and its last component.
std::string ParentPath(const std::string& path);
std::string LeafName(const std::string& path);

// A reference to path (absolute and normalized); the same path always gets
// the same reference. It does not check that the item exists.
void FileRefMake(const std::string& path, FSRef* ref);
// False for a reference this table did not make.
bool FileRefGetPath(const FSRef* ref, std::string* path);
// The same without a copy: the table's own string, valid for the process (of
// a listed item, the lister's buffer, while it is listed); null when the
// reference is not one this process made.
const std::string* FileRefPath(const FSRef* ref);

// The item a lister hands to a callback (the choose dialog's filter). Its
// reference names *path, a buffer of the lister's that must not change until
// FileRefEndListed, with no table entry and no lock; once ended, a copy of
// the reference is refused as stale. status is what the lister knows of the
// item: a whole lstat, or (complete false) only its device, inode and type,
// as a folder's listing gives them; volume is the volume the lister found.
// For this thread only.
struct ListedItem {
  const std::string* path = nullptr;
  struct stat status {};
  bool complete = false;
  FSVolumeRefNum volume = 0;
};
void FileRefMakeListed(const ListedItem& item, FSRef* ref);
void FileRefEndListed();
// The listed item that ref names, while it is being listed; else null.
const ListedItem* FileRefListed(const FSRef* ref);

// A lister that has just looked at an item (lstat) notes what it saw while it
// hands the item's reference to a callback, so that the callback's questions
// about that item are answered from the same look instead of a second one.
// For this thread only; a null ref forgets it. A reference made from a URL
// that a lookup made (CFURLGetFSRef) is noted with that lookup's status and
// the URL: the note holds only while that URL lives.
void FileRefNoteStatus(const FSRef* ref, const struct stat* status, CFURLRef seenBy = nullptr);
// The noted status when ref is the reference noted on this thread.
bool FileRefNotedStatus(const FSRef* ref, struct stat* status);

// The ID of the item that status describes (by device and inode), noting
// path as where it is. The root folder "/" is fsRtDirID.
UInt32 NodeIDFor(const struct stat& status, const std::string& path);
// The folder that has this ID now: noErr, or dirNFErr when no folder of that
// ID is known or it is no longer where it was seen.
OSErr FolderPathForID(UInt32 folderID, std::string* path);

// The volume number of a device, noting folder as a folder on it.
FSVolumeRefNum VolumeForDevice(dev_t device, std::string_view folder);
// The volume of the item at path that lstat described.
FSVolumeRefNum VolumeForItem(const struct stat& status, const std::string& path);
// nsvErr for a number this table did not give.
OSErr VolumeLookup(FSVolumeRefNum volume, dev_t* device, std::string* pathOnIt);

// The volume and folder ID of the folder at path (which must be a folder,
// links followed): noErr, fnfErr, or dirNFErr when it is no folder.
OSErr FolderIdentify(const std::string& path, FSVolumeRefNum* volume, SInt32* folderID);

// A name as UTF-16 for display; a byte that does not decode shows as U+FFFD.
void NameToUnicode(const std::string& name, HFSUniStr255* out);

// The FSSpec of the item at path (absolute, normalized), which must exist:
// noErr, fnfErr, or bdNamErr for a name an FSSpec cannot hold.
OSErr SpecForPath(const std::string& path, FSSpec* fileSpec);
