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

// Takes the parsed Info.plist (or null for none) as the bundle's Info
// dictionary, and frees it.
void SetInfo(__CFBundle* bundle, plist_t root) {
  bundle->infoLoaded = true;
  if (root == nullptr) return;
  try {
    CFTypeRef converted = host::CreateFromPropertyList(root, bundle->immortal);
    bundle->info = host::Cast<__CFDictionary>(converted, host::DictionaryTypeID());
    if (bundle->info == nullptr) CFRelease(converted);
  } catch (const std::bad_alloc&) {
    bundle->info = nullptr;
  }
  plist_free(root);
}

// Needs the bundle's mutex held.
const __CFDictionary* Info(__CFBundle* bundle) {
  if (!bundle->infoLoaded) SetInfo(bundle, host::ReadInfoPlist(bundle->path));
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

// The development region, which every lookup of a localized resource asks.
// Needs the bundle's mutex held.
const std::string& DevelopmentRegion(__CFBundle* bundle) {
  if (!bundle->developmentRegion)
    bundle->developmentRegion = InfoText(bundle, "CFBundleDevelopmentRegion");
  return *bundle->developmentRegion;
}

struct FoundResource {
  std::string path;
  mode_t type = 0;      // S_IFDIR, S_IFLNK, S_IFREG..., or 0 when not known
  bool looked = false;  // status holds the lstat that found it
  struct stat status;
};

// The first of Resources/<lang>.lproj/[subdir/]name in language order, then
// Resources/[subdir/]name. A dangling symbolic link still counts as found.
// The main bundle answers from its listing where it can; other bundles
// look at each candidate. Needs the bundle's mutex held.
std::optional<FoundResource> FindResource(__CFBundle* bundle, const std::string& fileName,
                                          const std::string& subdirectory) {
  std::string resources = bundle->path + "/Contents/Resources";
  if (bundle->immortal && !bundle->listing) bundle->listing.emplace(resources);
  const host::ResourceListing* listing = bundle->listing ? &*bundle->listing : nullptr;
  auto look = [&](const std::string& folder) -> std::optional<FoundResource> {
    FoundResource found;
    found.path = resources + (folder.empty() ? "/" : "/" + folder + "/") +
                 (subdirectory.empty() ? fileName : subdirectory + "/" + fileName);
    if (listing != nullptr) {
      if (!listing->HasFolder(folder)) return std::nullopt;
      if (subdirectory.empty()) {
        int type = listing->EntryType(folder, fileName);
        if (type < 0) return std::nullopt;
        found.type = static_cast<mode_t>(type);
        return found;
      }
    }
    if (lstat(found.path.c_str(), &found.status) != 0) return std::nullopt;
    found.looked = true;
    found.type = found.status.st_mode & S_IFMT;
    return found;
  };
  for (const std::string& language : host::LocalizationFolderNames(DevelopmentRegion(bundle))) {
    if (std::optional<FoundResource> found = look(language + ".lproj")) return found;
  }
  return look("");
}

// A strings table of the bundle in the user's language, parsed once; null
// when the bundle has none of that name. Needs the bundle's mutex held.
const StringsTable* Table(__CFBundle* bundle, const std::string& fileName) {
  std::optional<FoundResource> found = FindResource(bundle, fileName, std::string());
  if (!found) return nullptr;
  const std::string* file = &found->path;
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

std::string host::BundleLanguageCode(CFBundleRef bundle) {
  std::string region = "English";
  if (bundle != nullptr) {
    std::lock_guard<std::mutex> lock(bundle->mutex);
    std::string resources = bundle->path + "/Contents/Resources/";
    const std::string& development = DevelopmentRegion(bundle);
    for (const std::string& language : host::LocalizationFolderNames(development)) {
      struct stat status;
      if (stat((resources + language + ".lproj").c_str(), &status) == 0 && S_ISDIR(status.st_mode))
        return host::LanguageCode(language);
    }
    if (!development.empty()) region = development;
  }
  return host::LanguageCode(region);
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

// The Info.plist is read at once: one found in Contents/ proves the folder,
// which then needs no look of its own.
CFBundleRef CFBundleCreate(CFAllocatorRef, CFURLRef bundleURL) {
  const char* path = host::URLGetPOSIXPath(bundleURL);
  if (path == nullptr) return nullptr;
  host::InfoPlistFound found = host::InfoPlistFound::kNoFile;
  plist_t root = host::ReadInfoPlist(path, &found);
  if (found == host::InfoPlistFound::kNoFile && !IsDirectory(path)) return nullptr;
  try {
    auto* bundle = new __CFBundle(path);
    SetInfo(bundle, root);
    return bundle;
  } catch (const std::bad_alloc&) {
    if (root != nullptr) plist_free(root);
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
  // InfoPlist.strings holds texts: a value of another kind (a Boolean, a
  // number, a list) has nothing to put in the user's language, and is
  // answered without a look for the table.
  CFTypeRef stored = InfoValue(bundle, *name);
  if (stored != nullptr && CFGetTypeID(stored) != CFStringGetTypeID()) return stored;
  // A text InfoPlist.strings gives in the user's language comes first.
  try {
    auto made = bundle->localizedInfo.find(*name);
    if (made != bundle->localizedInfo.end()) return made->second;
    if (const StringsTable* table = Table(bundle, "InfoPlist.strings")) {
      auto entry = table->find(*name);
      if (entry != table->end()) {
        CFStringRef value = host::StringCreateWithUTF8(entry->second);
        if (value == nullptr) return stored;
        // The main bundle lives for the process: so do its values.
        if (bundle->immortal)
          host::MakeImmortal(const_cast<__CFString*>(static_cast<const __CFString*>(value)));
        return bundle->localizedInfo.emplace(*name, value).first->second;
      }
    }
  } catch (const std::bad_alloc&) {
    // The value of Info.plist itself, below.
  }
  return stored;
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
    std::optional<FoundResource> found;
    {
      std::lock_guard<std::mutex> lock(bundle->mutex);
      found = FindResource(bundle, fileName, subdirectory ? *subdirectory : std::string());
    }
    if (!found) return nullptr;
    // The look that found it says whether it is a folder, unless it is a link.
    bool folder = found->type == S_IFDIR ||
                  ((found->type == S_IFLNK || found->type == 0) && IsDirectory(found->path));
    CFURLRef url = host::URLCreateWithPOSIXPath(found->path.c_str(), folder);
    if (url != nullptr && found->looked) host::URLNoteSeen(url, found->status);
    return url;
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
