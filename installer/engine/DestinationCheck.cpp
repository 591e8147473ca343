// Checking the named game through its bundle and the file system.
#include "DestinationCheck.h"

#include <CoreFoundation/CoreFoundation.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "FileAccess.h"
#include "RunningGame.h"

namespace {

// Reads the code from its highest byte down, so 0x4150504C comes out as 'APPL', quotes included. A
// byte outside printable ASCII becomes '?', which keeps the refusal text readable when a bundle
// gives a zero or odd code.
std::string CodeText(OSType code) {
  std::string text = "'";
  for (int shift = 24; shift >= 0; shift -= 8) {
    auto byte = static_cast<unsigned char>(code >> shift);
    text += byte >= 0x20 && byte < 0x7F ? static_cast<char>(byte) : '?';
  }
  return text + "'";
}

// Takes the short version first and falls back to CFBundleVersion, then to "?". The type is
// checked because an Info.plist value may be a number or a list. The value belongs to the bundle
// and is not released here; the returned string is a copy that outlives it.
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
  if (type != wanted.type || creator != wanted.creator) {
    return Refuse(result, InstallStatus::kDestinationWrongApp, destination.path,
                  "its type and creator are " + CodeText(type) + " " + CodeText(creator) +
                      ", not " + CodeText(wanted.type) + " " + CodeText(wanted.creator));
  }
  return true;
}

bool CheckContents(const Package& package, const Destination& destination, CFBundleRef bundle,
                   InstallResult* result) {
  const InstallRequirements& wanted = package.requirements;
  // The bound itself is refused too: a game whose packed number equals packedVersionBelow counts
  // as up to date. The comparison uses the number, while the refusal shows the version text.
  if (CFBundleGetVersionNumber(bundle) >= wanted.packedVersionBelow) {
    return Refuse(result, InstallStatus::kDestinationUpToDate, destination.path,
                  VersionText(bundle));
  }
  for (const std::string& name : wanted.resources) {
    CFStringRef resource =
        CFStringCreateWithCString(kCFAllocatorDefault, name.c_str(), kCFStringEncodingUTF8);
    // A name that does not convert to a CFString leaves url null and so counts as missing. stat
    // follows links, so a resource that is a link to nothing counts as missing too.
    CFURLRef url =
        resource == nullptr ? nullptr : CFBundleCopyResourceURL(bundle, resource, nullptr, nullptr);
    struct stat status;
    bool present = url != nullptr && stat(PathOfURL(url).c_str(), &status) == 0;
    if (url != nullptr) CFRelease(url);
    if (resource != nullptr) CFRelease(resource);
    if (!present)
      return Refuse(result, InstallStatus::kDestinationIncomplete, destination.path, name);
  }
  return true;
}

// The game's bundle, checked with `check`.
template <class Check>
bool WithBundle(const Destination& destination, InstallResult* result, Check check) {
  CFBundleRef bundle = CreateBundleAtPath(destination.path);
  if (bundle == nullptr) {
    // GameVersionText passes no result, so a refusal is recorded only when there is one to fill.
    if (result != nullptr)
      Refuse(result, InstallStatus::kDestinationWrongApp, destination.path, "it is no bundle");
    return false;
  }
  bool ok = check(bundle);
  CFRelease(bundle);
  return ok;
}

bool CheckWritable(const Destination& destination, int folder, InstallResult* result) {
  struct stat status;
  // Asks with the effective user ID, the one the later renames are judged by. Exchanging an entry
  // needs both write and search permission on its folder.
  if (faccessat(folder, ".", W_OK | X_OK, AT_EACCESS) != 0) {
    // Kept at once, because the fstat for the owner's name may overwrite errno.
    int error = errno;
    if (error == EROFS) {
      return Refuse(result, InstallStatus::kDestinationReadOnly, destination.folder, "");
    }
    std::string owner = fstat(folder, &status) == 0 ? OwnerName(status.st_uid) : "?";
    return Refuse(result, InstallStatus::kDestinationNotWritable, destination.folder, owner);
  }
  // Moving the bundle's folder rewrites its "..": it must be writable too.
  if (faccessat(folder, destination.name.c_str(), W_OK | X_OK, AT_EACCESS) != 0) {
    std::string owner = fstatat(folder, destination.name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0
                            ? OwnerName(status.st_uid)
                            : "?";
    return Refuse(result, InstallStatus::kDestinationNotWritable, destination.path, owner);
  }
  return true;
}

}  // namespace

bool CheckIdentity(const Package& package, const Destination& destination, int folder,
                   InstallResult* result) {
  struct stat status;
  // Looks at the name itself, not at what a link points to; otherwise a link to the right game
  // would pass as a folder and S_ISLNK could not be true.
  if (fstatat(folder, destination.name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno == ENOENT) {
      return Refuse(result, InstallStatus::kDestinationMissing, destination.path, "");
    }
    return Refuse(result, InstallStatus::kDestinationWrongApp, destination.path, ErrorText(errno));
  }
  if (S_ISLNK(status.st_mode)) {
    return Refuse(result, InstallStatus::kDestinationIsLink, destination.path, "");
  }
  if (!S_ISDIR(status.st_mode)) {
    return Refuse(result, InstallStatus::kDestinationWrongApp, destination.path, "it is no folder");
  }
  return WithBundle(destination, result, [&](CFBundleRef bundle) {
    return CheckKind(package, destination, bundle, result);
  });
}

bool CheckDestination(const Package& package, const Destination& destination, int folder,
                      InstallResult* result) {
  // The checks stop at the first refusal, so result keeps that one's status. The bundle is opened
  // afresh, since the recovery step runs between CheckIdentity and this.
  return WithBundle(destination, result,
                    [&](CFBundleRef bundle) {
                      return CheckContents(package, destination, bundle, result);
                    }) &&
         CheckWritable(destination, folder, result) && CheckNotRunning(package, result);
}

std::string GameVersionText(const Destination& destination) {
  std::string text = "?";
  WithBundle(destination, nullptr, [&](CFBundleRef bundle) {
    text = VersionText(bundle);
    return true;
  });
  return text;
}

bool CheckNotRunning(const Package& package, InstallResult* result) {
  if (!IsAppRunning(package.requirements.creator)) return true;
  // The subject comes from result, so ReadHandOff must have filled in its destination before this
  // is called.
  return Refuse(result, InstallStatus::kGameRunning, result->destination, "");
}
