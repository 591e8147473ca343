// Set-up for the hand-off tests: they use the hand-off directory at its real
// path, which is the test's own in its private world (support/Launcher.h);
// they empty it first and remove it at the end.
#pragma once

#include <Carbon/Carbon.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>
#include <string>

#include "CFBundleInternal.h"
#include "support/GameBundle.h"
#include "support/Launcher.h"
#include "testing/TestPlane.h"

OSStatus HandOffOriginalApp(char* path);
OSStatus GetPosixPathFromNavReply(const NavReplyRecord* reply, char* path, int size);

namespace handoff {

inline const fs::path kDirectory = "/tmp/KestrelInstaller";
inline const char* const kFiles[] = {"_AppName.txt", "_AppPath.txt", "_AppParent.txt",
                                     "_AppInPackage.txt", "_GameDataName.txt"};

inline void RemoveDirectory() {
  std::error_code ignored;
  fs::remove_all(kDirectory, ignored);
  fs::remove(kDirectory, ignored);
}

// The five files' contents by name; absent files are left out.
inline std::map<std::string, std::string> HandOffFiles() {
  std::map<std::string, std::string> files;
  for (const char* name : kFiles) {
    fs::path path = kDirectory / name;
    std::error_code error;
    if (fs::is_regular_file(fs::symlink_status(path, error))) files[name] = support::ReadFile(path);
  }
  return files;
}

inline mode_t ModeOf(const fs::path& path) {
  struct stat status;
  return lstat(path.c_str(), &status) == 0 ? (status.st_mode & 07777) : 0;
}

class HandOffTest : public ::testing::Test {
 protected:
  void SetUp() override {
    support::RequirePrivateWorld();
    RemoveDirectory();
    UseMainBundle(UPDATE_BUNDLE);
    mBaseline = testplane::LiveCFObjects();
  }
  void TearDown() override {
    testplane::Reset();
    EXPECT_EQ(testplane::LiveCFObjects(), mBaseline) << testplane::LiveSummary();
    EXPECT_EQ(testplane::Count("descriptors"), 0);
    host::BundleSetMainBundleForTesting(nullptr);
    RemoveDirectory();
  }
  void UseMainBundle(const fs::path& bundle, const std::string& script = "") {
    host::BundleSetMainBundleForTesting(bundle.c_str());
    testplane::StartHeadless(script);
  }
  OSStatus HandOff(const std::string& path) {
    char buffer[2048];
    snprintf(buffer, sizeof buffer, "%s", path.c_str());
    return HandOffOriginalApp(buffer);
  }
  bool PackageOpened() const {
    for (const std::string& line : testplane::TranscriptLines())
      if (line.rfind("open ", 0) == 0) return true;
    return false;
  }

  support::ScratchDir mScratch;
  long mBaseline = 0;
};

}  // namespace handoff
