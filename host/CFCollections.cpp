// The read-only public face of the arrays and dictionaries that property
// lists are made of.
#include <CoreFoundation/CFArray.h>
#include <CoreFoundation/CFDictionary.h>

#include "CFPlistValues.h"
#include "CFStringInternal.h"

CFTypeID CFArrayGetTypeID() {
  static const CFTypeID id = __CFTypeIDForName("CFArray");
  return id;
}

CFIndex CFArrayGetCount(CFArrayRef ref) {
  auto* array = __CFCast<__CFArray>(ref, CFArrayGetTypeID());
  return array == nullptr ? 0 : static_cast<CFIndex>(array->items.size());
}

const void* CFArrayGetValueAtIndex(CFArrayRef ref, CFIndex index) {
  auto* array = __CFCast<__CFArray>(ref, CFArrayGetTypeID());
  if (array == nullptr || index < 0 || static_cast<size_t>(index) >= array->items.size()) {
    return nullptr;
  }
  return array->items[static_cast<size_t>(index)];
}

CFTypeID CFDictionaryGetTypeID() {
  return __CFDictionaryTypeID();
}

const void* CFDictionaryGetValue(CFDictionaryRef ref, const void* key) {
  auto* dictionary = __CFCast<__CFDictionary>(ref, CFDictionaryGetTypeID());
  const std::string* name = __CFStringGetUTF8(static_cast<CFStringRef>(key));
  if (dictionary == nullptr || name == nullptr) return nullptr;
  return dictionary->Find(*name);
}
