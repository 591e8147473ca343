// Between Core Foundation URLs and file references.
#include <Carbon/Files.h>
#include <sys/stat.h>

#include <string>

#include "CFURLInternal.h"
#include "Faults.h"
#include "files/FileTable.h"

Boolean CFURLGetFSRef(CFURLRef url, FSRef* fsRef) {
  if (url == nullptr || fsRef == nullptr) return false;
  // An injected failure stands for an item the file system cannot reach.
  if (FaultCheck("CFURLGetFSRef") != noErr) return false;
  std::string path = NormalizePath(host::URLGetPOSIXPath(url));
  if (path.empty()) return false;
  // A URL that a lookup made has just seen its item: that look answers this
  // one, and the File Manager's next question about the reference.
  if (const struct stat* seen = host::URLSeenStatus(url)) {
    FileRefMake(path, fsRef);
    FileRefNoteStatus(fsRef, seen, url);
    return true;
  }
  struct stat status;
  if (lstat(path.c_str(), &status) != 0) return false;
  FileRefMake(path, fsRef);
  return true;
}

CFURLRef CFURLCreateFromFSRef(CFAllocatorRef allocator, const FSRef* fsRef) {
  if (FaultCheck("CFURLCreateFromFSRef") != noErr) return nullptr;
  std::string path;
  if (!FileRefGetPath(fsRef, &path)) return nullptr;
  struct stat status;
  if (lstat(path.c_str(), &status) != 0) return nullptr;
  return host::URLCreateWithPOSIXPath(path.c_str(), S_ISDIR(status.st_mode));
}
