// Bundles: folders with Contents/Info.plist, Contents/Resources/ and the
// localized strings tables in Resources/<Language>.lproj/.
#include <CoreFoundation/CFBundle.h>
#include <sys/stat.h>
#include <unistd.h>

#include <new>
#include <optional>
#include <vector>

#include "CFBundleInternal.h"
#include "CFStringInternal.h"
#include "CFURLInternal.h"
#include "CheckedFile.h"
#include "InfoPlist.h"
#include "Language.h"
#include "PropertyList.h"
#include "VersionNumber.h"

__CFBundle::~__CFBundle() {
  for (auto& [key, value] : localizedInfo) CFRelease(value);
  CFRelease(info);
}

CFTypeID CFBundleGetTypeID() {
  static const CFTypeID id = host::TypeIDForName("CFBundle");
  return id;
}

namespace {

__CFBundle* AsBundle(CFBundleRef bundle) {
  return host::Cast<__CFBundle>(bundle, CFBundleGetTypeID());
}

bool IsDirectory(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Needs the bundle's mutex held.
const __CFDictionary* Info(__CFBundle* bundle) {
  if (!bundle->infoLoaded) {
    bundle->infoLoaded = true;
    plist_t root = host::ReadInfoPlist(bundle->path);
    if (root != nullptr) {
      try {
        CFTypeRef converted = host::CreateFromPropertyList(root, bundle->immortal);
        bundle->info = host::Cast<__CFDictionary>(converted, host::DictionaryTypeID());
        if (bundle->info == nullptr) CFRelease(converted);
      } catch (const std::bad_alloc&) {
        bundle->info = nullptr;
      }
      plist_free(root);
    }
  }
  return bundle->info;
}

CFTypeRef InfoValue(__CFBundle* bundle, const std::string& key) {
  const __CFDictionary* info = Info(bundle);
  return info == nullptr ? nullptr : info->Find(key);
}

std::string InfoText(__CFBundle* bundle, const std::string& key) {
  const std::string* text = host::StringGetUTF8(static_cast<CFStringRef>(InfoValue(bundle, key)));
  return text == nullptr ? std::string() : *text;
}

// The first of Resources/<lang>.lproj/[subdir/]name in language order, then
// Resources/[subdir/]name. A dangling symbolic link still counts as found.
std::optional<std::string> FindResource(__CFBundle* bundle, const std::string& fileName,
                                        const std::string& subdirectory) {
  std::string resources = bundle->path + "/Contents/Resources/";
  std::string relative = subdirectory.empty() ? fileName : subdirectory + "/" + fileName;
  std::vector<std::string> candidates;
  for (const std::string& language :
       host::LocalizationFolderNames(InfoText(bundle, "CFBundleDevelopmentRegion"))) {
    candidates.push_back(resources + language + ".lproj/" + relative);
  }
  candidates.push_back(resources + relative);
  for (const std::string& candidate : candidates) {
    struct stat info;
    if (lstat(candidate.c_str(), &info) == 0) return candidate;
  }
  return std::nullopt;
}

// A strings table of the bundle in the user's language, parsed once; null
// when the bundle has none of that name. Needs the bundle's mutex held.
const StringsTable* Table(__CFBundle* bundle, const std::string& fileName) {
  std::optional<std::string> file = FindResource(bundle, fileName, std::string());
  if (!file) return nullptr;
  auto cached = bundle->tables.find(*file);
  if (cached == bundle->tables.end()) {
    StringsTable parsed;
    std::string bytes;
    if (ReadCheckedFile(file->c_str(), kStringsTableMaxBytes, bytes) == CheckedRead::kRead)
      host::ParseStringsTable(bytes, parsed);
    cached = bundle->tables.emplace(*file, std::move(parsed)).first;
  }
  return &cached->second;
}

struct MainBundleState {
  std::mutex mutex;
  bool realResolved = false;
  __CFBundle* real = nullptr;
  __CFBundle* testing = nullptr;
  // Bundles once set for testing: callers may still hold them.
  std::vector<__CFBundle*> retired;
};

MainBundleState& MainState() {
  static MainBundleState* state = new MainBundleState;
  return *state;
}

__CFBundle* MakeImmortalBundle(const std::string& path) {
  auto* bundle = new __CFBundle(path);
  host::MakeImmortal(bundle);
  return bundle;
}

// The folder X when the executable is X/Contents/MacOS/<name>.
__CFBundle* FindRealMainBundle() {
  std::vector<char> target(4096);
  ssize_t length = readlink("/proc/self/exe", target.data(), target.size());
  if (length <= 0 || static_cast<size_t>(length) >= target.size()) return nullptr;
  std::string executable(target.data(), static_cast<size_t>(length));
  const std::string marker = "/Contents/MacOS/";
  size_t slash = executable.rfind('/');
  if (slash == std::string::npos || slash + 1 < marker.size()) return nullptr;
  size_t start = slash + 1 - marker.size();
  if (executable.compare(start, marker.size(), marker) != 0 || start == 0) return nullptr;
  std::string folder = executable.substr(0, start);
  if (!IsDirectory(folder)) return nullptr;
  return MakeImmortalBundle(folder);
}

}  // namespace

CFBundleRef CFBundleGetMainBundle() {
  MainBundleState& state = MainState();
  std::lock_guard<std::mutex> lock(state.mutex);
  if (state.testing != nullptr) return state.testing;
  if (!state.realResolved) {
    state.realResolved = true;
    try {
      state.real = FindRealMainBundle();
    } catch (const std::bad_alloc&) {
      state.real = nullptr;
    }
  }
  return state.real;
}

void host::BundleSetMainBundleForTesting(const char* bundlePath) {
  MainBundleState& state = MainState();
  std::lock_guard<std::mutex> lock(state.mutex);
  if (state.testing != nullptr) state.retired.push_back(state.testing);
  state.testing = nullptr;
  if (bundlePath == nullptr) return;
  std::optional<std::string> path = host::NormalisePath(bundlePath);
  if (path && IsDirectory(*path)) state.testing = MakeImmortalBundle(*path);
}

CFBundleRef CFBundleCreate(CFAllocatorRef, CFURLRef bundleURL) {
  const char* path = host::URLGetPOSIXPath(bundleURL);
  if (path == nullptr || !IsDirectory(path)) return nullptr;
  try {
    return new __CFBundle(path);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

UInt32 CFBundleGetVersionNumber(CFBundleRef ref) {
  __CFBundle* bundle = AsBundle(ref);
  if (bundle == nullptr) return 0;
  std::lock_guard<std::mutex> lock(bundle->mutex);
  const std::string* text =
      host::StringGetUTF8(static_cast<CFStringRef>(InfoValue(bundle, "CFBundleVersion")));
  return text == nullptr ? 0 : host::PackVersionNumber(*text);
}

CFDictionaryRef CFBundleGetInfoDictionary(CFBundleRef ref) {
  __CFBundle* bundle = AsBundle(ref);
  if (bundle == nullptr) return nullptr;
  std::lock_guard<std::mutex> lock(bundle->mutex);
  return Info(bundle);
}

CFTypeRef CFBundleGetValueForInfoDictionaryKey(CFBundleRef ref, CFStringRef key) {
  __CFBundle* bundle = AsBundle(ref);
  const std::string* name = host::StringGetUTF8(key);
  if (bundle == nullptr || name == nullptr) return nullptr;
  std::lock_guard<std::mutex> lock(bundle->mutex);
  // A value InfoPlist.strings gives in the user's language comes first.
  try {
    auto made = bundle->localizedInfo.find(*name);
    if (made != bundle->localizedInfo.end()) return made->second;
    if (const StringsTable* table = Table(bundle, "InfoPlist.strings")) {
      auto entry = table->find(*name);
      if (entry != table->end()) {
        CFStringRef value = host::StringCreateWithUTF8(entry->second);
        if (value == nullptr) return InfoValue(bundle, *name);
        // The main bundle lives for the process: so do its values.
        if (bundle->immortal)
          host::MakeImmortal(const_cast<__CFString*>(static_cast<const __CFString*>(value)));
        return bundle->localizedInfo.emplace(*name, value).first->second;
      }
    }
  } catch (const std::bad_alloc&) {
    // The value of Info.plist itself, below.
  }
  return InfoValue(bundle, *name);
}

CFStringRef CFBundleGetIdentifier(CFBundleRef ref) {
  __CFBundle* bundle = AsBundle(ref);
  if (bundle == nullptr) return nullptr;
  std::lock_guard<std::mutex> lock(bundle->mutex);
  CFTypeRef value = InfoValue(bundle, "CFBundleIdentifier");
  return host::StringGetUTF8(static_cast<CFStringRef>(value)) != nullptr
             ? static_cast<CFStringRef>(value)
             : nullptr;
}

void CFBundleGetPackageInfo(CFBundleRef ref, UInt32* packageType, UInt32* packageCreator) {
  __CFBundle* bundle = AsBundle(ref);
  UInt32 type = 0x3F3F3F3F, creator = 0x3F3F3F3F;  // '????'
  if (bundle != nullptr &&
      !host::BundleGetPackageInfoAtPath(bundle->path.c_str(), &type, &creator)) {
    type = creator = 0x3F3F3F3F;
  }
  if (packageType != nullptr) *packageType = type;
  if (packageCreator != nullptr) *packageCreator = creator;
}

CFURLRef CFBundleCopyBundleURL(CFBundleRef ref) {
  __CFBundle* bundle = AsBundle(ref);
  if (bundle == nullptr) return nullptr;
  return host::URLCreateWithPOSIXPath(bundle->path.c_str(), true);
}

CFURLRef CFBundleCopyBuiltInPlugInsURL(CFBundleRef ref) {
  __CFBundle* bundle = AsBundle(ref);
  if (bundle == nullptr) return nullptr;
  return host::URLCreateWithPOSIXPath((bundle->path + "/Contents/PlugIns").c_str(), true);
}

CFURLRef CFBundleCopyResourceURL(CFBundleRef ref, CFStringRef resourceName,
                                 CFStringRef resourceType, CFStringRef subDirName) {
  __CFBundle* bundle = AsBundle(ref);
  const std::string* name = host::StringGetUTF8(resourceName);
  if (bundle == nullptr || name == nullptr || name->empty()) return nullptr;
  try {
    std::string fileName = *name;
    const std::string* type = host::StringGetUTF8(resourceType);
    if (type != nullptr && !type->empty()) fileName += "." + *type;
    const std::string* subdirectory = host::StringGetUTF8(subDirName);
    std::optional<std::string> found;
    {
      std::lock_guard<std::mutex> lock(bundle->mutex);
      found = FindResource(bundle, fileName, subdirectory ? *subdirectory : std::string());
    }
    if (!found) return nullptr;
    return host::URLCreateWithPOSIXPath(found->c_str(), IsDirectory(*found));
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

CFStringRef CFBundleCopyLocalizedString(CFBundleRef ref, CFStringRef key, CFStringRef value,
                                        CFStringRef tableName) {
  const std::string* keyText = host::StringGetUTF8(key);
  if (keyText == nullptr) return nullptr;
  if (__CFBundle* bundle = AsBundle(ref)) {
    try {
      const std::string* table = host::StringGetUTF8(tableName);
      std::string fileName = (table != nullptr ? *table : std::string("Localizable")) + ".strings";
      std::lock_guard<std::mutex> lock(bundle->mutex);
      if (const StringsTable* strings = Table(bundle, fileName)) {
        auto entry = strings->find(*keyText);
        if (entry != strings->end()) return host::StringCreateWithUTF8(entry->second);
      }
    } catch (const std::bad_alloc&) {
      // Fall back to the default text below.
    }
  }
  const std::string* valueText = host::StringGetUTF8(value);
  if (valueText != nullptr && !valueText->empty()) return static_cast<CFStringRef>(CFRetain(value));
  return static_cast<CFStringRef>(CFRetain(key));
}
