// The demo's update with a file whose name is not ASCII ("été.txt"), made
// and signed as the build makes the demo's package, for the front ends'
// tests of names in any language.
#pragma once

#include <filesystem>
#include <string>

#include "support/Updater.h"

namespace support {

inline const std::string kNonAsciiName = "Contents/Resources/\xC3\xA9t\xC3\xA9.txt";  // été.txt
inline const std::string kNonAsciiText = "l'\xC3\xA9t\xC3\xA9\n";

// Makes the package at `package` (its payload the demo's 1.0.6 Info.plist
// and the file above, its texts the demo package's), in the C locale;
// false with the tool's errors in `why`.
inline bool MakeNonAsciiPackage(const fs::path& scratch, const fs::path& package,
                                std::string* why) {
  const fs::path demo = UPDATE_BUILD_DIR "/demo";
  const fs::path demoPackage = UPDATE_BUNDLE "/Contents/Resources/Update (US).pkg";
  fs::path root = scratch / "payload";
  fs::create_directories(root / "Contents/Resources");
  fs::copy_file(demo / "Update-1.0.6/Contents/Info.plist", root / "Contents/Info.plist");
  WriteFile(root / kNonAsciiName, kNonAsciiText);
  fs::create_directories(package / "Contents");
  fs::copy_file(demoPackage / "Contents/Info.plist", package / "Contents/Info.plist");
  fs::copy(demoPackage / "Contents/Resources", package / "Contents/Resources",
           fs::copy_options::recursive);
  fs::path errors = scratch / "MakePackage.errors";
  const std::string tool = UPDATE_BUILD_DIR "/tools/MakePackage";
  int status = SpawnProgram(
      {tool, "--sign", (demo / "publisher.key").string(), root.string(), package.string()},
      {{"LC_ALL", "C"}}, errors);
  *why = ReadFile(errors);
  return status == 0;
}

}  // namespace support
