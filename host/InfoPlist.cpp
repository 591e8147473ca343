// Reading a bundle's Info.plist.
#include "InfoPlist.h"

#include "CheckedFile.h"
#include "PropertyList.h"

plist_t host::ReadInfoPlist(const std::string& bundlePath) {
  std::string bytes;
  std::string path = bundlePath + "/Contents/Info.plist";
  if (ReadCheckedFile(path.c_str(), kInfoPlistMaxBytes, bytes) != CheckedRead::kRead) {
    return nullptr;
  }
  plist_t root = host::ParsePropertyList(bytes);
  if (root != nullptr && plist_get_node_type(root) != PLIST_DICT) {
    plist_free(root);
    return nullptr;
  }
  return root;
}
