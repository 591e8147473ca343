// Bundle services for the other managers and for in-process tests.
#pragma once

#include <CoreFoundation/CFBundle.h>

#include <mutex>
#include <optional>
#include <string>

#include "CFPlistValues.h"
#include "CFRuntime.h"
#include "ResourceListing.h"
#include "StringsTable.h"

struct __CFBundle : host::Object {
  explicit __CFBundle(std::string folder) : host::Object("CFBundle"), path(std::move(folder)) {}
  ~__CFBundle() override;

  // Absolute, normalised path of the bundle folder.
  std::string path;

  std::mutex mutex;
  // Info.plist, read on first use; null after that when there is none.
  bool infoLoaded = false;
  __CFDictionary* info = nullptr;
  // Its CFBundleDevelopmentRegion ("" for none), read on first use.
  std::optional<std::string> developmentRegion;
  // Strings tables by file path, each parsed once.
  std::map<std::string, StringsTable> tables;
  // Info values in the user's language (InfoPlist.strings), made on first use.
  std::map<std::string, CFStringRef> localizedInfo;
  // The main bundle's resources, listed on first use.
  std::optional<host::ResourceListing> listing;
};

namespace host {

// The code of the language the bundle's localized texts are in ("fr",
// "en"): the first of the user's languages that the bundle has a
// Resources/<language>.lproj folder for, else its development region's.
std::string BundleLanguageCode(CFBundleRef bundle);

// Makes the folder at bundlePath the main bundle, for tests that run inside
// a test program rather than a bundle; null goes back to the real one.
void BundleSetMainBundleForTesting(const char* bundlePath);

// The package type and creator of a folder: CFBundlePackageType and
// CFBundleSignature from Contents/Info.plist, else the 8 bytes of
// Contents/PkgInfo, else '????'. Folders without Contents/ are read no
// further. False when the path is no folder.
bool BundleGetPackageInfoAtPath(const char* path, UInt32* type, UInt32* creator);
// The same for a folder already known to hold a Contents folder.
void BundleGetPackageInfoOfPackage(const char* path, UInt32* type, UInt32* creator);

}  // namespace host
