// Checking the named game through its bundle and the file system.
#include "DestinationCheck.h"

#include <CoreFoundation/CoreFoundation.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "FileAccess.h"
#include "RunningGame.h"
#include "Version.h"

namespace {

// Highest byte first, so 0x4150504C reads 'APPL'; a byte outside printable ASCII shows as a
// question mark.
std::string CodeText(OSType code) {
  std::string text = "'";
  for (int shift = 24; shift >= 0; shift -= 8) {
    auto byte = static_cast<unsigned char>(code >> shift);
    text += byte >= 0x20 && byte < 0x7F ? static_cast<char>(byte) : '?';
  }
  return text + "'";
}

// For display only: the short version is preferred, CFBundleVersion comes next and "?" is the last
// resort. CheckVersion compares the untranslated CFBundleVersion instead.
std::string VersionText(CFBundleRef bundle) {
  for (CFStringRef key : {CFSTR("CFBundleShortVersionString"), CFSTR("CFBundleVersion")}) {
    CFTypeRef value = CFBundleGetValueForInfoDictionaryKey(bundle, key);
    if (value != nullptr && CFGetTypeID(value) == CFStringGetTypeID()) {
      if (const char* text =
              CFStringGetCStringPtr(static_cast<CFStringRef>(value), kCFStringEncodingUTF8)) {
        return text;
      }
    }
  }
  return "?";
}

bool CheckKind(const Package& package, const Destination& destination, CFBundleRef bundle,
               InstallResult* result) {
  const InstallRequirements& wanted = package.requirements;
  UInt32 type = 0, creator = 0;
  CFBundleGetPackageInfo(bundle, &type, &creator);
  // Both codes have to match; the refusal shows the found pair and the wanted one.
  if (type != wanted.type || creator != wanted.creator) {
    return Refuse(result, InstallStatus::kDestinationWrongApp, destination.path,
                  "its type and creator are " + CodeText(type) + " " + CodeText(creator) +
                      ", not " + CodeText(wanted.type) + " " + CodeText(wanted.creator));
  }
  return true;
}

// The text of an Info.plist key as the file has it (not as InfoPlist.strings
// translates it); null when it has none.
const char* InfoText(CFBundleRef bundle, CFStringRef key) {
  CFDictionaryRef info = CFBundleGetInfoDictionary(bundle);
  CFTypeRef value = info == nullptr ? nullptr : CFDictionaryGetValue(info, key);
  if (value == nullptr || CFGetTypeID(value) != CFStringGetTypeID()) return nullptr;
  // The characters belong to the bundle's dictionary, so the pointer must not be used after
  // WithBundle releases the bundle.
  return CFStringGetCStringPtr(static_cast<CFStringRef>(value), kCFStringEncodingUTF8);
}

// Below the package's version, field by field.
bool CheckVersion(const Package& package, const Destination& destination, CFBundleRef bundle,
                  InstallResult* result) {
  const char* text = InfoText(bundle, CFSTR("CFBundleVersion"));
  Version game, brings;
  // The null test comes first because ParseVersion needs a text; the detail then tells a missing
  // key from one that does not parse.
  if (text == nullptr || !ParseVersion(text, &game)) {
    return Refuse(result, InstallStatus::kDestinationVersionUnknown, destination.path,
                  text == nullptr ? "its Info.plist names no CFBundleVersion"
                                  : "its CFBundleVersion is \"" + std::string(text) + "\"");
  }
  // A game at versionBelow itself is refused too, only a lower one passes. A versionBelow that
  // cannot be parsed also ends here, so no update goes ahead on an unknown bound.
  if (!ParseVersion(package.requirements.versionBelow, &brings) ||
      CompareVersions(game, brings) >= 0) {
    // Shows the version as the user knows it, which may be the short string and not the
    // CFBundleVersion just compared.
    return Refuse(result, InstallStatus::kDestinationUpToDate, destination.path,
                  VersionText(bundle));
  }
  return true;
}

bool CheckContents(const Package& package, const Destination& destination, CFBundleRef bundle,
                   InstallResult* result) {
  // Before the resources, so that a game already up to date is reported as that and not as
  // incomplete.
  if (!CheckVersion(package, destination, bundle, result)) return false;
  for (const std::string& name : package.requirements.resources) {
    CFStringRef resource =
        CFStringCreateWithCString(kCFAllocatorDefault, name.c_str(), kCFStringEncodingUTF8);
    CFURLRef url =
        resource == nullptr ? nullptr : CFBundleCopyResourceURL(bundle, resource, nullptr, nullptr);
    struct stat status;
    // Only whether stat succeeds matters; status itself is not read.
    bool present = url != nullptr && stat(PathOfURL(url).c_str(), &status) == 0;
    // Released before the result is acted on, so the early return leaks nothing; each is tested
    // because CFRelease must not be given null.
    if (url != nullptr) CFRelease(url);
    if (resource != nullptr) CFRelease(resource);
    if (!present)
      return Refuse(result, InstallStatus::kDestinationIncomplete, destination.path, name);
  }
  return true;
}

// The game's bundle, read through its descriptor, checked with `check`.
template <class Check>
bool WithBundle(int game, const std::string& shown, InstallResult* result, Check check) {
  // Owned here and released after check returns, so check must not keep the bundle or pointers
  // into it. Without a bundle check is not called, and a null result means the caller wants no
  // refusal recorded.
  CFBundleRef bundle = CreateBundleAtDescriptor(game);
  if (bundle == nullptr) {
    if (result != nullptr)
      Refuse(result, InstallStatus::kDestinationWrongApp, shown, "it is no bundle");
    return false;
  }
  bool ok = check(bundle);
  CFRelease(bundle);
  return ok;
}

// The folder that holds the game, and the game's own folder (moving it
// rewrites its ".."), must be writable.
bool CheckWritable(const Destination& destination, const DestinationFolders& folders,
                   InstallResult* result) {
  // The descriptors are what is tested; the paths beside them are only for the message. The first
  // place that fails is the one reported.
  const std::pair<int, const std::string*> places[] = {{folders.folder, &destination.folder},
                                                       {folders.game, &destination.path}};
  for (const auto& [fd, shown] : places) {
    // Adding, renaming or removing entries in a folder takes both write and search permission.
    // AT_EACCESS asks for the effective user, the one the file operations run as.
    if (faccessat(fd, ".", W_OK | X_OK, AT_EACCESS) == 0) continue;
    // A read-only volume is told apart from missing permission, and is reported with the holding
    // folder whichever place met it.
    if (errno == EROFS) {
      return Refuse(result, InstallStatus::kDestinationReadOnly, destination.folder, "");
    }
    struct stat status;
    // The owner goes into the refusal as its detail; "?" when it cannot be found out.
    std::string owner = fstat(fd, &status) == 0 ? OwnerName(status.st_uid) : "?";
    return Refuse(result, InstallStatus::kDestinationNotWritable, *shown, owner);
  }
  return true;
}

}  // namespace

// Looks at type and creator only, so it says whether this is the right game, not whether it can be
// updated.
bool CheckIdentity(const Package& package, const Destination& destination,
                   const DestinationFolders& folders, InstallResult* result) {
  return WithBundle(folders.game, destination.path, result, [&](CFBundleRef bundle) {
    return CheckKind(package, destination, bundle, result);
  });
}

// Runs version, resources, write access and then the running game, stopping at the first refusal,
// which is the one result describes. Type and creator are not looked at again here: that is
// CheckIdentity's part.
bool CheckDestination(const Package& package, const Destination& destination,
                      const DestinationFolders& folders, InstallResult* result,
                      RunningApps* running) {
  return WithBundle(folders.game, destination.path, result,
                    [&](CFBundleRef bundle) {
                      return CheckContents(package, destination, bundle, result);
                    }) &&
         CheckWritable(destination, folders, result) && CheckNotRunning(package, result, running);
}

std::string GameVersionText(int game) {
  std::string text = "?";
  // The null result keeps a missing bundle from being recorded as a refusal; text then simply
  // stays "?".
  WithBundle(game, "", nullptr, [&](CFBundleRef bundle) {
    text = VersionText(bundle);
    return true;
  });
  return text;
}

bool CheckNotRunning(const Package& package, InstallResult* result, RunningApps* running) {
  OSType creator = package.requirements.creator;
  // The game is recognised by its creator code, in the caller's running when given and otherwise
  // by asking IsAppRunning.
  if (!(running != nullptr ? running->Has(creator) : IsAppRunning(creator))) return true;
  // Names the game from result->destination, which the caller has to fill in beforehand.
  return Refuse(result, InstallStatus::kGameRunning, result->destination, "");
}
