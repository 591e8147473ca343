// The running application's name, identifier and icon, from its bundle.
#include "toolbox/ApplicationInfo.h"

#include "CFBundleInternal.h"
#include "CFStringInternal.h"
#include "CFURLInternal.h"
#include "toolbox/ToolboxText.h"

// Answers questions about the running program by asking the main bundle anew on each call; nothing
// is kept here between calls. InfoDictionaryText does the Info.plist lookup, and the name and
// identifier are built on it by trying a second key when the first gives empty text. A missing
// bundle, key or icon comes out as an empty string rather than an error.
std::string InfoDictionaryText(CFStringRef key) {
  CFBundleRef bundle = CFBundleGetMainBundle();
  if (bundle == nullptr) return std::string();
  CFTypeRef value = CFBundleGetValueForInfoDictionaryKey(bundle, key);
  // A plist value can also be a number, an array or the like, so the type is checked before the
  // cast below.
  if (value == nullptr || CFGetTypeID(value) != CFStringGetTypeID()) return std::string();
  const std::string* text = host::StringGetUTF8(static_cast<CFStringRef>(value));
  return text == nullptr ? std::string() : *text;
}

std::string ApplicationName() {
  std::string name = InfoDictionaryText(CFSTR("CFBundleName"));
  if (name.empty()) name = InfoDictionaryText(CFSTR("CFBundleExecutable"));
  return name.empty() ? ToolboxText("This application") : name;
}

std::string ApplicationIdentifier() {
  std::string identifier = InfoDictionaryText(CFSTR("CFBundleIdentifier"));
  return identifier.empty() ? InfoDictionaryText(CFSTR("CFBundleExecutable")) : identifier;
}

std::string ApplicationIconPath() {
  CFBundleRef bundle = CFBundleGetMainBundle();
  if (bundle == nullptr) return std::string();
  CFURLRef url = CFBundleCopyResourceURL(bundle, CFSTR("AppIcon.png"), nullptr, nullptr);
  if (url == nullptr) return std::string();
  const char* path = host::URLGetPOSIXPath(url);
  // The path is copied before the release, as its characters may belong to the URL.
  std::string found = path == nullptr ? std::string() : path;
  CFRelease(url);
  return found;
}

std::string ApplicationLanguage() {
  return host::BundleLanguageCode(CFBundleGetMainBundle());
}
