// Bundles made one after another on the same folder share what was read of
// its Info.plist, for as long as the file is the very one that was read.
#include <CoreFoundation/CoreFoundation.h>

#include "CFURLInternal.h"
#include "HostTest.h"
#include "support/FileTimes.h"

namespace {

std::string InfoWithVersion(const char* version) {
  return std::string(
             "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>"
             "<key>CFBundleVersion</key><string>") +
         version + "</string></dict></plist>";
}

UInt32 VersionOf(const std::string& bundlePath) {
  CFURLRef url = host::URLCreateWithPOSIXPath(bundlePath.c_str(), true);
  CFBundleRef bundle = CFBundleCreate(kCFAllocatorDefault, url);
  CFRelease(url);
  if (bundle == nullptr) return 0xFFFFFFFF;
  UInt32 version = CFBundleGetVersionNumber(bundle);
  CFRelease(bundle);
  return version;
}

class KeptInfoTest : public HostTest {
 protected:
  ScratchFolder scratch_;
  std::string bundle_ = scratch_.path() + "/Velmara.app";
  std::string info_ = bundle_ + "/Contents/Info.plist";
};

// The same length each time, written in place: only the file's times and
// contents differ.
TEST_F(KeptInfoTest, AFileChangedSinceItWasReadIsReadAgain) {
  WriteFile(info_, InfoWithVersion("1.0.5"));
  support::LetFileTimesSettle();
  EXPECT_EQ(VersionOf(bundle_), 0x01058000u);
  EXPECT_EQ(VersionOf(bundle_), 0x01058000u);
  WriteFile(info_, InfoWithVersion("1.0.6"));
  EXPECT_EQ(VersionOf(bundle_), 0x01068000u);
  // Changed again within the tick of that read: still seen.
  WriteFile(info_, InfoWithVersion("1.0.7"));
  EXPECT_EQ(VersionOf(bundle_), 0x01078000u);
}

TEST_F(KeptInfoTest, AFileReplacedOrRemovedIsNotTakenForTheOneRead) {
  WriteFile(info_, InfoWithVersion("1.0.5"));
  support::LetFileTimesSettle();
  EXPECT_EQ(VersionOf(bundle_), 0x01058000u);
  WriteFile(info_ + ".new", InfoWithVersion("2.0.0"));
  std::filesystem::rename(info_ + ".new", info_);
  EXPECT_EQ(VersionOf(bundle_), 0x02008000u);
  std::filesystem::remove(info_);
  EXPECT_EQ(VersionOf(bundle_), 0u) << "a folder without Info.plist is a bundle with no version";
  std::filesystem::remove_all(bundle_);
  EXPECT_EQ(VersionOf(bundle_), 0xFFFFFFFFu) << "no folder, no bundle";
}

}  // namespace
