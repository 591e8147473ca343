// The read-only public face of the arrays and dictionaries that property
// lists are made of.
#include <CoreFoundation/CFArray.h>
#include <CoreFoundation/CFDictionary.h>

#include "CFPlistValues.h"
#include "CFStringInternal.h"

// Each call casts its reference against the type ID and, when that gives null, answers zero or
// null. Values come back just as the container holds them, without a CFRetain, so a caller that
// keeps one beyond the container's life must retain it.
CFTypeID CFArrayGetTypeID() {
  static const CFTypeID id = host::TypeIDForName("CFArray");
  return id;
}

CFIndex CFArrayGetCount(CFArrayRef ref) {
  auto* array = host::Cast<host::Array>(ref, CFArrayGetTypeID());
  return array == nullptr ? 0 : static_cast<CFIndex>(array->items.size());
}

const void* CFArrayGetValueAtIndex(CFArrayRef ref, CFIndex index) {
  auto* array = host::Cast<host::Array>(ref, CFArrayGetTypeID());
  // The index is signed, so both ends are checked: with three items, 0 to 2 answer, while -1 and 3
  // give null.
  if (array == nullptr || index < 0 || static_cast<size_t>(index) >= array->items.size()) {
    return nullptr;
  }
  return array->items[static_cast<size_t>(index)];
}

CFTypeID CFDictionaryGetTypeID() {
  return host::DictionaryTypeID();
}

const void* CFDictionaryGetValue(CFDictionaryRef ref, const void* key) {
  auto* dictionary = host::Cast<__CFDictionary>(ref, CFDictionaryGetTypeID());
  const std::string* name = host::StringGetUTF8(static_cast<CFStringRef>(key));
  if (dictionary == nullptr || name == nullptr) return nullptr;
  return dictionary->Find(*name);
}
