// The floor of a folder's listing: what any lister that learns each entry's
// type and volume by looking at it must do, and nothing more: readdir and one
// fstatat of every entry.
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <string>

namespace bench {

// The number of folders among the entries, or -1 when the folder cannot be read.
inline long FloorWalk(const std::string& folder) {
  DIR* directory = opendir(folder.c_str());
  if (directory == nullptr) return -1;
  int fd = dirfd(directory);
  long folders = 0;
  while (dirent* entry = readdir(directory)) {
    if (entry->d_name[0] == '.') continue;
    struct stat status;
    if (fstatat(fd, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(status.st_mode))
      ++folders;
  }
  closedir(directory);
  return folders;
}

}  // namespace bench
