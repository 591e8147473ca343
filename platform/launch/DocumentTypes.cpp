// Document types declared in the bundles' Info.plist files, read without
// making Core Foundation objects: every known bundle is asked.
#include "launch/DocumentTypes.h"

#include <plist/plist.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include "InfoPlist.h"
#include "launch/KnownApplications.h"

namespace {

// Trailing slashes go first, so a folder document such as "/a/Notes.rtfd/" still gives "rtfd".
// Only the last dot counts: "a.tar.gz" gives "gz", while ".profile" and "notes." give an empty
// string.
std::string Extension(const std::string& path) {
  std::string name = path;
  while (name.size() > 1 && name.back() == '/') name.pop_back();
  name = name.substr(name.rfind('/') + 1);
  size_t dot = name.rfind('.');
  return dot == std::string::npos || dot == 0 ? std::string() : name.substr(dot + 1);
}

std::string StringValue(plist_t node) {
  if (node == nullptr || plist_get_node_type(node) != PLIST_STRING) return {};
  uint64_t length = 0;
  const char* text = plist_get_string_ptr(node, &length);
  return text == nullptr ? std::string() : std::string(text, static_cast<size_t>(length));
}

// The nodes looked up below belong to info, so the loops stop through their conditions instead of
// returning, and the one plist_free is reached on every path once the plist has been read.
bool Claims(const std::string& bundle, const std::string& extension) {
  plist_t info = host::ReadInfoPlist(bundle);
  if (info == nullptr) return false;
  bool claims = false;
  plist_t types = plist_dict_get_item(info, "CFBundleDocumentTypes");
  uint32_t count = types != nullptr && plist_get_node_type(types) == PLIST_ARRAY
                       ? plist_array_get_size(types)
                       : 0;
  for (uint32_t i = 0; i < count && !claims; ++i) {
    plist_t type = plist_array_get_item(types, i);
    if (plist_get_node_type(type) != PLIST_DICT) continue;
    plist_t extensions = plist_dict_get_item(type, "CFBundleTypeExtensions");
    if (extensions == nullptr || plist_get_node_type(extensions) != PLIST_ARRAY) continue;
    for (uint32_t k = 0; k < plist_array_get_size(extensions) && !claims; ++k) {
      std::string claimed = StringValue(plist_array_get_item(extensions, k));
      claims = !claimed.empty() && strcasecmp(claimed.c_str(), extension.c_str()) == 0;
    }
  }
  plist_free(info);
  return claims;
}

// A bundle that claims the extension but has no runnable program is passed over, so a later
// claimant can still win. The plist test comes first and spares other bundles the file checks.
std::string FirstClaiming(const std::vector<std::string>& bundles, const std::string& extension) {
  for (const std::string& bundle : bundles) {
    if (Claims(bundle, extension) && !BundleExecutable(bundle).empty()) return bundle;
  }
  return {};
}

}  // namespace

std::string ApplicationForDocument(const std::string& documentPath) {
  std::string extension = Extension(documentPath);
  if (extension.empty()) return {};
  // The Applications folders are walked only when no platform program claims the extension.
  std::string found = FirstClaiming(PlatformProgramBundles(), extension);
  return found.empty() ? FirstClaiming(ApplicationsFolderBundles(), extension) : found;
}

std::string BundleExecutable(const std::string& bundlePath) {
  std::string name;
  if (plist_t info = host::ReadInfoPlist(bundlePath)) {
    name = StringValue(plist_dict_get_item(info, "CFBundleExecutable"));
    plist_free(info);
  }
  // A declared name must be a single path component, or the path built below could lead out of
  // Contents/MacOS.
  if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..") {
    name = bundlePath.substr(bundlePath.rfind('/') + 1);
    // Cuts the four characters of ".app", so "Chess.app" becomes "Chess"; the path must therefore
    // end in the suffix, without a slash after it.
    if (name.size() > 4) name.resize(name.size() - 4);
  }
  std::string program = bundlePath + "/Contents/MacOS/" + name;
  struct stat status;
  // The regular-file test is needed because X_OK also succeeds on a folder that may be searched.
  if (stat(program.c_str(), &status) != 0 || !S_ISREG(status.st_mode) ||
      access(program.c_str(), X_OK) != 0) {
    return {};
  }
  return program;
}
