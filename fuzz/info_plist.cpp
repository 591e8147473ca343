// Info.plist reading through CFBundle: the input becomes the Contents/Info.plist
// of a scratch bundle (XML or binary, as the bytes say), then the bundle's
// values are asked for as the updater asks for them.
#include <CoreFoundation/CFBundle.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "CFURLInternal.h"
#include "Scratch.h"

namespace {

const std::string& BundleFolder() {
  static const std::string folder = [] {
    std::string path = FuzzScratchFolder() + "/Game.app";
    std::filesystem::create_directories(path + "/Contents");
    return path;
  }();
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzWriteFile(BundleFolder() + "/Contents/Info.plist",
                std::string_view(reinterpret_cast<const char*>(data), size));
  CFURLRef url = host::URLCreateWithPOSIXPath(BundleFolder().c_str(), true);
  if (url == nullptr) abort();
  CFBundleRef bundle = CFBundleCreate(nullptr, url);
  CFRelease(url);
  if (bundle == nullptr) abort();
  for (CFStringRef key : {CFSTR("CFBundleVersion"), CFSTR("CFBundleShortVersionString"),
                          CFSTR("CFBundleName"), CFSTR("CFBundleSignature"),
                          CFSTR("CFBundlePackageType"), CFSTR("CFBundleDevelopmentRegion")}) {
    CFBundleGetValueForInfoDictionaryKey(bundle, key);
  }
  CFBundleGetVersionNumber(bundle);
  CFBundleGetIdentifier(bundle);
  CFRelease(bundle);
  return 0;
}
