// Finding the application bundles on disk.
#include "launch/KnownApplications.h"

#include <CoreFoundation/CFBundle.h>
#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>

#include "CFBundleInternal.h"
#include "CFURLInternal.h"
#include "files/Folders.h"

namespace {

bool EndsWithApp(const std::string& name) {
  return name.size() > 4 && strcasecmp(name.c_str() + name.size() - 4, ".app") == 0;
}

bool IsFolder(const std::string& path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// Entries of a folder, "." and ".." left out, in a stable order.
std::vector<std::string> Entries(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* dir = opendir(folder.c_str())) {
    while (struct dirent* entry = readdir(dir)) {
      if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
        names.emplace_back(entry->d_name);
      }
    }
    closedir(dir);
  }
  std::sort(names.begin(), names.end());
  return names;
}

void CollectBundles(const std::string& folder, int depth, std::vector<std::string>& bundles) {
  for (const std::string& name : Entries(folder)) {
    std::string path = folder;
    path.append("/").append(name);
    if (!IsFolder(path)) continue;
    if (EndsWithApp(name)) {
      bundles.push_back(path);
    } else if (depth > 1) {
      CollectBundles(path, depth - 1, bundles);
    }
  }
}

std::string FolderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos || slash == 0 ? std::string("/") : path.substr(0, slash);
}

}  // namespace

std::vector<std::string> ApplicationsFolderBundles() {
  std::vector<std::string> bundles;
  std::string local = LocalApplicationsPath();
  std::string user = UserApplicationsPath();
  CollectBundles(local, 2, bundles);
  if (!user.empty() && user != local) CollectBundles(user, 2, bundles);
  return bundles;
}

std::vector<std::string> PlatformProgramBundles() {
  // Only where the running program's bundle lies, so that a copy moved
  // elsewhere, or installed under any prefix, finds its own: never a folder
  // named when the program was built.
  std::vector<std::string> bundles;
  CFBundleRef main = CFBundleGetMainBundle();
  CFURLRef url = main == nullptr ? nullptr : CFBundleCopyBundleURL(main);
  if (url == nullptr) return bundles;
  if (const char* path = host::URLGetPOSIXPath(url)) CollectBundles(FolderOf(path), 1, bundles);
  CFRelease(url);
  return bundles;
}
