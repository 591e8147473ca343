// Reading a package's Info.plist through Core Foundation, and its bill of
// materials.
#include "Package.h"

#include <CoreFoundation/CoreFoundation.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "FileAccess.h"
#include "PayloadPath.h"
#include "Version.h"

namespace {

// The UTF-8 text of a string value; null for anything else.
const char* Text(CFTypeRef value) {
  // CFGetTypeID must not be given null, so an absent value is turned away first. The text returned
  // belongs to the string and lasts no longer than the property list or bundle that holds it, so
  // callers copy what they keep before releasing that.
  if (value == nullptr || CFGetTypeID(value) != CFStringGetTypeID()) return nullptr;
  return CFStringGetCStringPtr(static_cast<CFStringRef>(value), kCFStringEncodingUTF8);
}

CFDictionaryRef AsDictionary(CFTypeRef value) {
  if (value == nullptr || CFGetTypeID(value) != CFDictionaryGetTypeID()) return nullptr;
  return static_cast<CFDictionaryRef>(value);
}

CFArrayRef AsArray(CFTypeRef value) {
  if (value == nullptr || CFGetTypeID(value) != CFArrayGetTypeID()) return nullptr;
  return static_cast<CFArrayRef>(value);
}

// Looks a key up under Core Foundation's Get rule: the value still belongs to the dictionary, so
// callers do not release it. The key string made for the lookup is released here.
CFTypeRef Value(CFDictionaryRef dictionary, const char* key) {
  CFStringRef name = CFStringCreateWithCString(kCFAllocatorDefault, key, kCFStringEncodingUTF8);
  if (name == nullptr) return nullptr;
  CFTypeRef value = CFDictionaryGetValue(dictionary, name);
  CFRelease(name);
  return value;
}

const char* Field(CFDictionaryRef dictionary, const char* key) {
  return Text(Value(dictionary, key));
}

// Packs four printable ASCII characters into one number, the first in the highest byte: "APPL" is
// 0x41, 0x50, 0x50, 0x4C and gives 0x4150504C. Null and any other length are refused before `code`
// is written; a character outside 0x20 to 0x7E is refused midway and leaves it half built.
bool Code(const char* text, OSType* code) {
  if (text == nullptr || std::string(text).size() != 4) return false;
  *code = 0;
  for (int i = 0; i < 4; ++i) {
    auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x20 || byte > 0x7E) return false;
    *code = *code << 8 | byte;
  }
  return true;
}

// A plain file name: no folder, nothing hidden behind "." or "..".
bool IsPlainName(const char* name) {
  if (name == nullptr) return false;
  std::string text = name;
  return !text.empty() && text.size() <= 255 && text.find('/') == std::string::npos &&
         text != "." && text != "..";
}

// Each item of the array as text, through `accept`; false when one is not.
template <class Accept>
bool EachText(CFArrayRef array, Accept accept) {
  // Items before the failing one stay wherever `accept` has put them, so after false the collected
  // list is incomplete.
  for (CFIndex i = 0; i < CFArrayGetCount(array); ++i) {
    const char* text = Text(CFArrayGetValueAtIndex(array, i));
    if (text == nullptr || !accept(text)) return false;
  }
  return true;
}

// The folder and both file names are required, while Expect may be absent. The declaration is
// filled as it is read, so after false some of its fields may be set.
bool ReadDestination(CFDictionaryRef info, HandOffDeclaration* handOff) {
  CFDictionaryRef destination = AsDictionary(Value(info, "InstallDestination"));
  if (destination == nullptr) return false;
  const char* folder = Field(destination, "HandOffFolder");
  const char* folderFile = Field(destination, "FolderFile");
  const char* nameFile = Field(destination, "NameFile");
  // An empty folder text fails here too, as its first character is the terminator and not "/". A
  // plain file name cannot lead out of the folder it is looked up in.
  if (folder == nullptr || folder[0] != '/' || !IsPlainName(folderFile) || !IsPlainName(nameFile)) {
    return false;
  }
  handOff->folder = folder;
  handOff->folderFile = folderFile;
  handOff->nameFile = nameFile;
  CFTypeRef expect = Value(destination, "Expect");
  // No Expect means nothing to compare, but one that is no array is an error, so that a malformed
  // list of checks is not taken for none.
  if (expect == nullptr) return true;
  CFArrayRef checks = AsArray(expect);
  if (checks == nullptr) return false;
  for (CFIndex i = 0; i < CFArrayGetCount(checks); ++i) {
    CFDictionaryRef check = AsDictionary(CFArrayGetValueAtIndex(checks, i));
    const char* file = check == nullptr ? nullptr : Field(check, "File");
    const char* line = check == nullptr ? nullptr : Field(check, "Line");
    if (!IsPlainName(file) || line == nullptr) return false;
    handOff->expected.emplace_back(file, line);
  }
  return true;
}

// Type and creator must both be there; Resources may be left out. versionBelow is not set here:
// ParsePackageInfo fills it from the package's own CFBundleVersion.
bool ReadRequirements(CFDictionaryRef info, InstallRequirements* requirements) {
  CFDictionaryRef wanted = AsDictionary(Value(info, "InstallRequirements"));
  if (wanted == nullptr) return false;
  if (!Code(Field(wanted, "CFBundlePackageType"), &requirements->type) ||
      !Code(Field(wanted, "CFBundleSignature"), &requirements->creator)) {
    return false;
  }
  CFTypeRef resources = Value(wanted, "Resources");
  if (resources == nullptr) return true;
  CFArrayRef list = AsArray(resources);
  return list != nullptr && EachText(list, [&](const char* name) {
           if (!IsPlainName(name)) return false;
           requirements->resources.emplace_back(name);
           return true;
         });
}

bool ReadRemovedPaths(CFDictionaryRef info, std::vector<std::string>* removed) {
  CFTypeRef value = Value(info, "InstallRemovedPaths");
  if (value == nullptr) return true;
  CFArrayRef list = AsArray(value);
  // One unsafe path fails the whole list, and ParsePackageInfo then refuses the package rather
  // than dropping that path.
  return list != nullptr && EachText(list, [&](const char* path) {
           if (!IsSafePayloadPath(path)) return false;
           removed->emplace_back(path);
           return true;
         });
}

// The text of a resource the bundle chooses for the user's language, from the
// files checked; empty when there is none.
std::string ResourceText(CFBundleRef bundle, const PackageFolder& folder, CFStringRef name) {
  // The bundle is asked just which file suits the language; the text itself comes from what
  // PackageFolder has already read, so what is shown is what was checked.
  CFURLRef url = CFBundleCopyResourceURL(bundle, name, nullptr, nullptr);
  CFURLRef bundleURL = url == nullptr ? nullptr : CFBundleCopyBundleURL(bundle);
  std::string path = PathOfURL(url), contents = PathOfURL(bundleURL) + "/Contents/";
  if (url != nullptr) CFRelease(url);
  if (bundleURL != nullptr) CFRelease(bundleURL);
  // Without a URL the path is empty and fails this test, as does a file outside Contents/. For a
  // package at /tmp/X.pkg, /tmp/X.pkg/Contents/Resources/Welcome.txt becomes
  // Resources/Welcome.txt, the form PackageFolder::File looks up.
  if (path.compare(0, contents.size(), contents) != 0) return {};
  const std::string* text = folder.File(path.substr(contents.size()));
  return text != nullptr ? *text : std::string();
}

// What the toolbox's bundle gives a package: the texts in the user's
// language. The bundle reads Info.plist by its path, so
// its version text must be the one checked.
bool ReadThroughBundle(const PackageFolder& folder, Package* package, InstallResult* result,
                       const char* versionChecked) {
  CFBundleRef bundle = CreateBundleAtPath(package->path);
  if (bundle == nullptr) {
    return Refuse(result, InstallStatus::kPackageUnreadable, package->path,
                  "it is no package folder");
  }
  const char* version =
      Text(CFBundleGetValueForInfoDictionaryKey(bundle, CFSTR("CFBundleVersion")));
  bool ok = version != nullptr && strcmp(version, versionChecked) == 0;
  if (!ok) {
    Refuse(result, InstallStatus::kPackageDamaged, package->path,
           "its Info.plist changed while it was read");
  } else {
    package->welcomeText = ResourceText(bundle, folder, CFSTR("Welcome.txt"));
    package->licenseText = ResourceText(bundle, folder, CFSTR("License.txt"));
  }
  CFRelease(bundle);
  return ok;
}

}  // namespace

std::string PackageDisplayName(const std::string& path) {
  // Without a "/" find_last_of gives npos, and npos + 1 wraps to 0, so the whole path is the name.
  // "/tmp/Update.pkg" gives "Update", while a folder called just ".pkg" keeps its name, as the
  // size test below asks for more than four characters.
  std::string name = path.substr(path.find_last_of('/') + 1);
  if (name.size() > 4 && name.compare(name.size() - 4, 4, ".pkg") == 0)
    name.resize(name.size() - 4);
  return name;
}

CFBundleRef CreateBundleAtPath(const std::string& path) {
  CFStringRef text =
      CFStringCreateWithCString(kCFAllocatorDefault, path.c_str(), kCFStringEncodingUTF8);
  if (text == nullptr) return nullptr;
  // The last argument says that the path is a folder. Each object made on the way is released once
  // the next has been built from it, so the bundle is all that the caller has to release.
  CFURLRef url =
      CFURLCreateWithFileSystemPath(kCFAllocatorDefault, text, kCFURLPOSIXPathStyle, true);
  CFRelease(text);
  if (url == nullptr) return nullptr;
  CFBundleRef bundle = CFBundleCreate(kCFAllocatorDefault, url);
  CFRelease(url);
  return bundle;
}

std::string PathOfURL(CFURLRef url) {
  CFStringRef path = url == nullptr ? nullptr : CFURLCopyFileSystemPath(url, kCFURLPOSIXPathStyle);
  if (path == nullptr) return {};
  const char* text = CFStringGetCStringPtr(path, kCFStringEncodingUTF8);
  std::string found = text != nullptr ? text : "";
  CFRelease(path);
  return found;
}

// Needs package->path set, for the refusals and for the fallback name. It tests the entries in
// turn and reports the first that fails; handOff, requirements and removed are filled while they
// are tested, so after false the package may be partly filled and must not be used.
bool ParsePackageInfo(const std::string& bytes, Package* package, InstallResult* result) {
  const std::string& path = package->path;
  CFDataRef data = CFDataCreate(kCFAllocatorDefault, reinterpret_cast<const UInt8*>(bytes.data()),
                                static_cast<CFIndex>(bytes.size()));
  CFPropertyListRef list =
      data == nullptr ? nullptr
                      : CFPropertyListCreateWithData(kCFAllocatorDefault, data,
                                                     kCFPropertyListImmutable, nullptr, nullptr);
  if (data != nullptr) CFRelease(data);
  // A list whose top is no dictionary leaves `info` null, and with it the three texts below, which
  // ends in the first refusal.
  CFDictionaryRef info = AsDictionary(list);
  const char* identifier = info == nullptr ? nullptr : Field(info, "CFBundleIdentifier");
  const char* version = info == nullptr ? nullptr : Field(info, "CFBundleShortVersionString");
  const char* brings = info == nullptr ? nullptr : Field(info, "CFBundleVersion");
  // Serves just to find out whether the version can be parsed; what is kept, in versionBelow, is
  // the text.
  Version parsed;
  bool ok = false;
  if (identifier == nullptr || version == nullptr || !IsPlainName(identifier)) {
    Refuse(result, InstallStatus::kPackageUnreadable, path,
           "its Info.plist names no identifier and version");
  } else if (!ReadDestination(info, &package->handOff)) {
    Refuse(result, InstallStatus::kPackageUnreadable, path,
           "its Info.plist declares no usable InstallDestination");
  } else if (brings == nullptr || !ParseVersion(brings, &parsed)) {
    Refuse(result, InstallStatus::kPackageUnreadable, path,
           "its Info.plist names no CFBundleVersion for the version it brings");
  } else if (!ReadRequirements(info, &package->requirements)) {
    Refuse(result, InstallStatus::kPackageUnreadable, path,
           "its Info.plist declares no usable InstallRequirements");
  } else if (!ReadRemovedPaths(info, &package->removed)) {
    Refuse(result, InstallStatus::kPackageUnreadable, path,
           "its InstallRemovedPaths names a path outside the game");
  } else {
    package->identifier = identifier;
    package->version = version;
    package->requirements.versionBelow = brings;
    const char* name = Field(info, "CFBundleName");
    package->name = name != nullptr ? name : PackageDisplayName(path);
    ok = true;
  }
  // `info` is the same object as `list`, so one release covers both. It comes last because the
  // texts used above point into it.
  if (list != nullptr) CFRelease(list);
  return ok;
}

bool ReadPackage(const std::string& path, const PackageTrust& trust, Package* package,
                 InstallResult* result) {
  package->path = path;
  // Holds the files' bytes until this function returns, so the pointers that File() gives stay
  // good throughout; the signer is copied out and the archive moved out, as both must outlive it.
  PackageFolder folder;
  if (!folder.Open(path, trust, result)) return false;
  package->signer = folder.Signer();
  const std::string* info = folder.File("Info.plist");
  if (info == nullptr) {
    return Refuse(result, InstallStatus::kPackageUnreadable, path, "it has no Info.plist");
  }
  // The order matters: ParsePackageInfo sets versionBelow from the checked bytes, and
  // ReadThroughBundle compares the bundle's own reading with it.
  if (!ParsePackageInfo(*info, package, result) ||
      !ReadThroughBundle(folder, package, result, package->requirements.versionBelow.c_str())) {
    return false;
  }
  const std::string* bom = folder.File(kPackageBomName);
  if (bom == nullptr) {
    return Refuse(result, InstallStatus::kPackageUnreadable, path,
                  std::string(kPackageBomName) + ": " + ErrorText(ENOENT));
  }
  package->archive = folder.TakeArchive();
  // Opening the folder can succeed without a payload, so its absence is found here.
  if (package->archive.fd < 0) {
    return Refuse(result, InstallStatus::kPackageUnreadable, path,
                  std::string(kPackageArchiveName) + " is missing or no plain file");
  }
  std::string why;
  if (!ParseBillOfMaterials(*bom, &package->bom, &why)) {
    return Refuse(result, InstallStatus::kPackageUnsafe, path,
                  std::string(kPackageBomName) + ", " + why);
  }
  // Removing and installing the same path contradict each other: the outcome would depend on which
  // is done first.
  for (const std::string& removed : package->removed) {
    if (package->bom.Find(removed) != nullptr) {
      return Refuse(result, InstallStatus::kPackageDamaged, path,
                    "it both removes and installs " + removed);
    }
  }
  return true;
}
