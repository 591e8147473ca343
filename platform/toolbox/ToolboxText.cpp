// Looking up the toolbox's own texts in the main bundle's Toolbox table.
#include "toolbox/ToolboxText.h"

#include <CoreFoundation/CoreFoundation.h>

#include "CFStringInternal.h"

// Begins with the key as the result and replaces it only when the lookup yields UTF-8, so a
// missing bundle or a failed string still gives text. The key must not be null.
std::string ToolboxText(const char* key) {
  std::string text = key;
  CFBundleRef bundle = CFBundleGetMainBundle();
  CFStringRef name = CFStringCreateWithCString(nullptr, key, kCFStringEncodingUTF8);
  if (bundle == nullptr || name == nullptr) {
    if (name != nullptr) CFRelease(name);
    return text;
  }
  CFStringRef found = CFBundleCopyLocalizedString(bundle, name, name, CFSTR("Toolbox"));
  if (const std::string* utf8 = host::StringGetUTF8(found)) text = *utf8;
  if (found != nullptr) CFRelease(found);
  CFRelease(name);
  return text;
}
