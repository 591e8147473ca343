// Reading a package's Info.plist through Core Foundation, and its bill of
// materials.
#include "Package.h"

#include <CoreFoundation/CoreFoundation.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "FileAccess.h"
#include "PayloadPath.h"
#include "Version.h"

namespace {

// The UTF-8 text of a string value; null for anything else.
const char* Text(CFTypeRef value) {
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
  for (CFIndex i = 0; i < CFArrayGetCount(array); ++i) {
    const char* text = Text(CFArrayGetValueAtIndex(array, i));
    if (text == nullptr || !accept(text)) return false;
  }
  return true;
}

bool ReadDestination(CFDictionaryRef info, HandOffDeclaration* handOff) {
  CFDictionaryRef destination = AsDictionary(Value(info, "InstallDestination"));
  if (destination == nullptr) return false;
  const char* folder = Field(destination, "HandOffFolder");
  const char* folderFile = Field(destination, "FolderFile");
  const char* nameFile = Field(destination, "NameFile");
  if (folder == nullptr || folder[0] != '/' || !IsPlainName(folderFile) || !IsPlainName(nameFile)) {
    return false;
  }
  handOff->folder = folder;
  handOff->folderFile = folderFile;
  handOff->nameFile = nameFile;
  CFTypeRef expect = Value(destination, "Expect");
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
  return list != nullptr && EachText(list, [&](const char* path) {
           if (!IsSafePayloadPath(path)) return false;
           removed->emplace_back(path);
           return true;
         });
}

std::string ResourcePath(CFBundleRef bundle, CFStringRef name) {
  CFURLRef url = CFBundleCopyResourceURL(bundle, name, nullptr, nullptr);
  if (url == nullptr) return {};
  std::string found = PathOfURL(url);
  CFRelease(url);
  return found;
}

}  // namespace

std::string PackageDisplayName(const std::string& path) {
  std::string name = path.substr(path.find_last_of('/') + 1);
  if (name.size() > 4 && name.compare(name.size() - 4, 4, ".pkg") == 0)
    name.resize(name.size() - 4);
  return name;
}

CFBundleRef CreateBundleAtPath(const std::string& path) {
  CFStringRef text =
      CFStringCreateWithCString(kCFAllocatorDefault, path.c_str(), kCFStringEncodingUTF8);
  if (text == nullptr) return nullptr;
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

bool ReadPackageInfo(const std::string& path, Package* package, InstallResult* result) {
  package->path = path;
  CFBundleRef bundle = CreateBundleAtPath(path);
  if (bundle == nullptr) {
    return Refuse(result, InstallStatus::kPackageUnreadable, path, "it is no package folder");
  }
  // What the bundle answers is its own: everything is read before it goes.
  CFDictionaryRef info = CFBundleGetInfoDictionary(bundle);
  const char* identifier = info == nullptr ? nullptr : Field(info, "CFBundleIdentifier");
  const char* version = info == nullptr ? nullptr : Field(info, "CFBundleShortVersionString");
  const char* brings = info == nullptr ? nullptr : Field(info, "CFBundleVersion");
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
    package->welcomePath = ResourcePath(bundle, CFSTR("Welcome.txt"));
    package->licensePath = ResourcePath(bundle, CFSTR("License.txt"));
    ok = true;
  }
  CFRelease(bundle);
  return ok;
}

bool ReadPackage(const std::string& path, Package* package, InstallResult* result) {
  if (!ReadPackageInfo(path, package, result)) return false;
  std::string contents = path + "/Contents";
  int folder = open(contents.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (folder < 0) {
    return Refuse(result, InstallStatus::kPackageUnreadable, path, ErrorText(errno));
  }
  std::string text;
  int error = ReadRegularFile(folder, kPackageBomName, kBillOfMaterialsMaxBytes, &text);
  struct stat archive;
  bool haveArchive = fstatat(folder, kPackageArchiveName, &archive, AT_SYMLINK_NOFOLLOW) == 0 &&
                     S_ISREG(archive.st_mode);
  close(folder);
  if (error != 0) {
    return Refuse(result, InstallStatus::kPackageUnreadable, path,
                  std::string(kPackageBomName) + ": " + ErrorText(error));
  }
  if (!haveArchive) {
    return Refuse(result, InstallStatus::kPackageUnreadable, path,
                  std::string(kPackageArchiveName) + " is missing or no plain file");
  }
  std::string why;
  if (!ParseBillOfMaterials(text, &package->bom, &why)) {
    return Refuse(result, InstallStatus::kPackageUnsafe, path,
                  std::string(kPackageBomName) + ", " + why);
  }
  for (const std::string& removed : package->removed) {
    if (package->bom.Find(removed) != nullptr) {
      return Refuse(result, InstallStatus::kPackageDamaged, path,
                    "it both removes and installs " + removed);
    }
  }
  package->archivePath = contents + "/" + kPackageArchiveName;
  return true;
}
