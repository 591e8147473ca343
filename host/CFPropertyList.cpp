// Data objects, and property lists made from them through the same reader
// as every Info.plist.
#include <CoreFoundation/CFData.h>
#include <CoreFoundation/CFPropertyList.h>

#include <new>
#include <string_view>

#include "CFPlistValues.h"
#include "PropertyList.h"

// Copies bytes into a counted CFData object and turns such an object into a tree of Core
// Foundation values. The length and pointer getters read the same stored string, and each function
// given a reference checks it with host::Cast, so null or another type yields 0 or null.
CFTypeID CFDataGetTypeID() {
  static const CFTypeID id = host::TypeIDForName("CFData");
  return id;
}

CFDataRef CFDataCreate(CFAllocatorRef, const UInt8* bytes, CFIndex length) {
  if (length < 0 || (bytes == nullptr && length > 0)) return nullptr;
  try {
    auto* data = new host::Data;
    data->bytes.assign(reinterpret_cast<const char*>(bytes), static_cast<size_t>(length));
    // Converted through host::Object because host::Cast reads the untyped pointer back as an
    // Object.
    return reinterpret_cast<CFDataRef>(static_cast<host::Object*>(data));
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

CFIndex CFDataGetLength(CFDataRef ref) {
  auto* data = host::Cast<host::Data>(ref, CFDataGetTypeID());
  return data == nullptr ? 0 : static_cast<CFIndex>(data->bytes.size());
}

const UInt8* CFDataGetBytePtr(CFDataRef ref) {
  auto* data = host::Cast<host::Data>(ref, CFDataGetTypeID());
  // Points into the object's own string, so it is valid only while the object lives.
  return data == nullptr ? nullptr : reinterpret_cast<const UInt8*>(data->bytes.data());
}

CFPropertyListRef CFPropertyListCreateWithData(CFAllocatorRef, CFDataRef ref, CFOptionFlags,
                                               CFPropertyListFormat* format, CFErrorRef* error) {
  if (error != nullptr) *error = nullptr;
  auto* data = host::Cast<host::Data>(ref, CFDataGetTypeID());
  if (data == nullptr) return nullptr;
  std::string_view bytes = data->bytes;
  plist_t root = host::ParsePropertyList(bytes);
  if (root == nullptr) return nullptr;
  CFTypeRef list = nullptr;
  // Catching here lets the parsed tree be freed below on failure too.
  try {
    list = host::CreateFromPropertyList(root, false);
  } catch (const std::bad_alloc&) {
    list = nullptr;
  }
  plist_free(root);
  // The format is written only on success: data starting "bplist00" reports binary, anything else
  // that parsed reports XML.
  if (list != nullptr && format != nullptr) {
    *format = bytes.substr(0, 6) == "bplist" ? kCFPropertyListBinaryFormat_v1_0
                                             : kCFPropertyListXMLFormat_v1_0;
  }
  return list;
}
