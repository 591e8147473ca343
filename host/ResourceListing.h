// The names in a bundle's Resources folder and in each of its language
// folders, listed once. The main bundle keeps one: it is the program's own,
// which does not change while the program runs, so that finding one of its
// resources, or learning that a language folder holds none, costs no look at
// the disk.
#pragma once

#include <sys/types.h>

#include <map>
#include <string>

namespace host {

class ResourceListing {
 public:
  // Lists resourcesPath (no trailing '/') and every "<name>.lproj" folder in it.
  explicit ResourceListing(const std::string& resourcesPath);

  // Whether folder ("" for Resources itself, "English.lproj" for a language
  // folder) was there to be listed.
  bool HasFolder(const std::string& folder) const;
  // The type of the entry name in that folder (S_IFDIR, S_IFLNK, S_IFREG,
  // or 0 when the file system did not say), or -1 when there is none.
  int EntryType(const std::string& folder, const std::string& name) const;

 private:
  std::map<std::string, std::map<std::string, mode_t>> mFolders;
};

}  // namespace host
