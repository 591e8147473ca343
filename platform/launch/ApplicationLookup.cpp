// Launch Services' application lookup: by type and creator among the .app
// bundles of the Applications folders, and by the document a URL names.
#include <Carbon/LaunchServices.h>
#include <strings.h>

#include <cstring>
#include <string>
#include <vector>

#include "CFBundleInternal.h"
#include "CFURLInternal.h"
#include "Faults.h"
#include "files/FileTable.h"
#include "files/Folders.h"
#include "files/OfferedListing.h"
#include "launch/DocumentTypes.h"
#include "launch/KnownApplications.h"

namespace {

constexpr OSType kWildcard = 0x3F3F3F3F;  // '????'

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

// A program that looks an application up shows where it is next (the
// updater's choose dialog opens on the folder that holds the game, else on
// the local Applications folder): that folder's listing, when this lookup
// read it whole, is offered to the next listing made.
void OfferWhereShown(const std::string* found, FolderListings& listings) {
  std::string shown =
      found != nullptr ? found->substr(0, found->rfind('/')) : LocalApplicationsPath();
  for (auto& [folder, listing] : listings) {
    if (folder == shown) {
      OfferListing(std::move(listing));
      return;
    }
  }
}

}  // namespace

OSStatus LSGetApplicationForInfo(OSType inType, OSType inCreator, CFStringRef inExtension,
                                 LSRolesMask inRoleMask, FSRef* outAppRef, CFURLRef* outAppURL) {
  WithdrawListing();  // what an earlier lookup offered is older than this one
  if (OSStatus s = FaultCheck("LSGetApplicationForInfo")) return s;
  if (outAppURL != nullptr) *outAppURL = nullptr;
  if (!ExtensionMatches(inExtension)) return kLSApplicationNotFoundErr;

  FolderListings listings;
  std::vector<std::string> bundles = ApplicationsFolderBundles(&listings);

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
  OfferWhereShown(best, listings);
  if (best == nullptr) return kLSApplicationNotFoundErr;
  if (outAppURL != nullptr) {
    *outAppURL = host::URLCreateWithPOSIXPath(best->c_str(), true);
    if (*outAppURL == nullptr) return memFullErr;
  }
  if (outAppRef != nullptr) FileRefMake(*best, outAppRef);
  return noErr;
}

OSStatus LSGetApplicationForURL(CFURLRef inURL, LSRolesMask inRoleMask, FSRef* outAppRef,
                                CFURLRef* outAppURL) {
  if (OSStatus s = FaultCheck("LSGetApplicationForURL")) return s;
  if (outAppURL != nullptr) *outAppURL = nullptr;
  const char* path = inURL != nullptr ? host::URLGetPOSIXPath(inURL) : nullptr;
  if (path == nullptr) return paramErr;
  std::string application = ApplicationForDocument(path);
  if (application.empty()) return kLSApplicationNotFoundErr;
  if (outAppURL != nullptr) {
    *outAppURL = host::URLCreateWithPOSIXPath(application.c_str(), true);
    if (*outAppURL == nullptr) return kLSApplicationNotFoundErr;
  }
  if (outAppRef != nullptr) FileRefMake(application, outAppRef);
  return noErr;
}
