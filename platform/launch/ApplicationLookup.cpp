// Launch Services' application lookup: the .app bundles of the Applications
// folders, two levels deep.
#include <Carbon/LaunchServices.h>
#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <cstring>
#include <string>
#include <vector>

#include "CFBundleInternal.h"
#include "CFURLInternal.h"
#include "Faults.h"
#include "files/FileTable.h"
#include "files/Folders.h"

namespace {

constexpr OSType kWildcard = 0x3F3F3F3F;  // '????'

bool EndsWithApp(const std::string& name) {
  return name.size() > 4 && strcasecmp(name.c_str() + name.size() - 4, ".app") == 0;
}

bool IsFolder(const std::string& path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// Entries of a folder, "." and ".." left out.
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
  return names;
}

// Bundles directly in folder and in its plain subfolders; a bundle is never
// looked into.
void CollectBundles(const std::string& folder, std::vector<std::string>& bundles) {
  for (const std::string& name : Entries(folder)) {
    std::string path = folder + "/" + name;
    if (!IsFolder(path)) continue;
    if (EndsWithApp(name)) {
      bundles.push_back(path);
      continue;
    }
    for (const std::string& inner : Entries(path)) {
      std::string innerPath = path + "/" + inner;
      if (EndsWithApp(inner) && IsFolder(innerPath)) bundles.push_back(innerPath);
    }
  }
}

bool CodeMatches(OSType wanted, OSType actual) {
  return wanted == 0 || wanted == kWildcard || wanted == actual;
}

bool ExtensionMatches(CFStringRef extension) {
  if (extension == nullptr) return true;
  char text[16];
  if (!CFStringGetCString(extension, text, sizeof text, kCFStringEncodingUTF8)) return false;
  const char* bare = text[0] == '.' ? text + 1 : text;
  return strcasecmp(bare, "app") == 0;
}

// The stable choice among several copies.
bool Precedes(const std::string& a, const std::string& b) {
  int folded = strcasecmp(a.c_str(), b.c_str());
  return folded != 0 ? folded < 0 : a < b;
}

}  // namespace

OSStatus LSGetApplicationForInfo(OSType inType, OSType inCreator, CFStringRef inExtension,
                                 LSRolesMask inRoleMask, FSRef* outAppRef, CFURLRef* outAppURL) {
  if (OSStatus s = FaultCheck("LSGetApplicationForInfo")) return s;
  if (outAppURL != nullptr) *outAppURL = nullptr;
  if (!ExtensionMatches(inExtension)) return kLSApplicationNotFoundErr;

  std::vector<std::string> bundles;
  std::string local = LocalApplicationsPath();
  std::string user = UserApplicationsPath();
  CollectBundles(local, bundles);
  if (!user.empty() && user != local) CollectBundles(user, bundles);

  const std::string* best = nullptr;
  for (const std::string& bundle : bundles) {
    if (best != nullptr && !Precedes(bundle, *best)) continue;
    UInt32 type, creator;
    if (!host::BundleGetPackageInfoAtPath(bundle.c_str(), &type, &creator)) continue;
    if (!CodeMatches(inType, type) || !CodeMatches(inCreator, creator)) continue;
    if (outAppURL != nullptr) {
      // A path with no URL form cannot be reported as a URL.
      CFURLRef url = host::URLCreateWithPOSIXPath(bundle.c_str(), true);
      if (url == nullptr) continue;
      CFRelease(url);
    }
    best = &bundle;
  }
  if (best == nullptr) return kLSApplicationNotFoundErr;
  if (outAppURL != nullptr) {
    *outAppURL = host::URLCreateWithPOSIXPath(best->c_str(), true);
    if (*outAppURL == nullptr) return memFullErr;
  }
  if (outAppRef != nullptr) FileRefMake(*best, outAppRef);
  return noErr;
}
