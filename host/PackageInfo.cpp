// Package type and creator of a folder, read without making any objects:
// the choose dialog and the process list ask this of every folder they see.
#include <sys/stat.h>

#include <string>

#include "CFBundleInternal.h"
#include "CheckedFile.h"
#include "InfoPlist.h"
#include "MacRoman.h"
#include "PropertyList.h"
#include "Unicode.h"

namespace {

// '????', spelt out so it cannot read as a trigraph.
constexpr UInt32 kUnknown = 0x3F3F3F3F;

UInt32 Code(const unsigned char* bytes) {
  return UInt32{bytes[0]} << 24 | UInt32{bytes[1]} << 16 | UInt32{bytes[2]} << 8 | bytes[3];
}

// A four-character code from an Info.plist string: four Mac OS Roman characters.
bool CodeFromInfo(plist_t info, const char* key, UInt32& code) {
  plist_t node = plist_dict_get_item(info, key);
  if (node == nullptr || plist_get_node_type(node) != PLIST_STRING) return false;
  uint64_t length = 0;
  const char* text = plist_get_string_ptr(node, &length);
  if (text == nullptr) return false;
  std::string_view utf8(text, static_cast<size_t>(length));
  if (!host::IsValidUTF8(utf8)) return false;
  unsigned char bytes[4];
  size_t count = 0, offset = 0;
  while (offset < utf8.size()) {
    if (count == 4 || !host::UnicodeToMacRoman(host::DecodeUTF8(utf8, offset), bytes[count])) {
      return false;
    }
    ++count;
  }
  if (count != 4) return false;
  code = Code(bytes);
  return true;
}

}  // namespace

void host::BundleGetPackageInfoOfPackage(const char* path, UInt32* type, UInt32* creator) {
  UInt32 foundType = kUnknown, foundCreator = kUnknown;
  std::string folder = path;
  bool haveType = false, haveCreator = false;
  if (plist_t plist = host::ReadInfoPlist(folder)) {
    haveType = CodeFromInfo(plist, "CFBundlePackageType", foundType);
    haveCreator = CodeFromInfo(plist, "CFBundleSignature", foundCreator);
    plist_free(plist);
  }
  std::string pkgInfo, pkgInfoPath = folder + "/Contents/PkgInfo";
  if ((!haveType || !haveCreator) &&
      ReadCheckedFile(pkgInfoPath.c_str(), 64, pkgInfo) == CheckedRead::kRead &&
      pkgInfo.size() >= 8) {
    auto* bytes = reinterpret_cast<const unsigned char*>(pkgInfo.data());
    if (!haveType) foundType = Code(bytes);
    if (!haveCreator) foundCreator = Code(bytes + 4);
  }
  if (type != nullptr) *type = foundType;
  if (creator != nullptr) *creator = foundCreator;
}

bool host::BundleGetPackageInfoAtPath(const char* path, UInt32* type, UInt32* creator) {
  if (path == nullptr) return false;
  struct stat info;
  if (stat(path, &info) != 0 || !S_ISDIR(info.st_mode)) return false;
  std::string contents = std::string(path) + "/Contents";
  if (stat(contents.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
    BundleGetPackageInfoOfPackage(path, type, creator);
  } else {
    if (type != nullptr) *type = kUnknown;
    if (creator != nullptr) *creator = kUnknown;
  }
  return true;
}
