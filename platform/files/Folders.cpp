// Folder Manager.
#include "files/Folders.h"

#include <Carbon/Folders.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "Faults.h"
#include "files/FileTable.h"

namespace {

// Turns a folder type and a domain into a path, taken from the environment or a fixed fallback,
// and then into a volume number and folder ID. FindFolder picks the path, may make the folder, and
// leaves the numbering to FolderIdentify. An empty path stands for "no such folder".
bool IsFolder(const std::string& path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

}  // namespace

std::string HomeFolderPath() {
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] != '\0') return NormalizePath(home);
  if (struct passwd* entry = getpwuid(getuid())) return NormalizePath(entry->pw_dir);
  return {};
}

std::string LocalApplicationsPath() {
  const char* chosen = std::getenv("TOOLBOX_APPLICATIONS");
  if (chosen != nullptr && chosen[0] != '\0') return NormalizePath(chosen);
  return IsFolder("/Applications") ? "/Applications" : "/opt";
}

std::string UserApplicationsPath() {
  std::string home = HomeFolderPath();
  // A home of "/" is dropped before joining, which gives "/Applications" instead of
  // "//Applications".
  return home.empty() ? home : (home == "/" ? "" : home) + "/Applications";
}

OSErr FindFolder(FSVolumeRefNum vRefNum, OSType folderType, Boolean createFolder,
                 FSVolumeRefNum* foundVRefNum, SInt32* foundDirID) {
  if (OSStatus s = FaultCheck("FindFolder")) return static_cast<OSErr>(s);
  if (foundVRefNum == nullptr || foundDirID == nullptr) return paramErr;
  std::string path;
  bool mayCreate = false;
  if (folderType == kApplicationsFolderType) {
    if (vRefNum == kLocalDomain || vRefNum == kOnSystemDisk) {
      path = LocalApplicationsPath();
    } else if (vRefNum == kUserDomain) {
      path = UserApplicationsPath();
      mayCreate = createFolder;
    }
  } else if (folderType == kTemporaryFolderType) {
    const char* temporary = std::getenv("TMPDIR");
    path = NormalizePath(temporary != nullptr && temporary[0] != '\0' ? temporary : "/tmp");
  }
  // Still empty for a type or domain not handled above, or when there is no home folder.
  if (path.empty()) return fnfErr;
  // The result of mkdir is not needed: if no folder is there afterwards, FolderIdentify fails and
  // the caller gets fnfErr. Only the last component is made, so the home folder must exist.
  if (mayCreate && !IsFolder(path)) mkdir(path.c_str(), 0755);
  OSErr error = FolderIdentify(path, foundVRefNum, foundDirID);
  if (error == dirNFErr) return fnfErr;
  return error;
}
