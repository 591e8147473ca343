// Reading a bundle's Info.plist.
#include "InfoPlist.h"

#include "PropertyList.h"

plist_t __CFReadInfoPlist(const std::string& bundlePath) {
  std::string bytes;
  if (!__CFReadFileBounded(bundlePath + "/Contents/Info.plist", kInfoPlistMaxBytes, bytes)) {
    return nullptr;
  }
  plist_t root = __CFParsePropertyList(bytes);
  if (root != nullptr && plist_get_node_type(root) != PLIST_DICT) {
    plist_free(root);
    return nullptr;
  }
  return root;
}
